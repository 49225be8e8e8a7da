#pragma once

#include "tests/platform/linux/fake_machine_tree.h"

// A KVM guest's network and disk: two virtio PCI functions (00:03.0 and 00:04.0), each with its
// virtio device (virtio0 on virtio_net, virtio1 on virtio_blk).
void addVirtioNetworkAndDisk(const FakeMachineTree& tree);
