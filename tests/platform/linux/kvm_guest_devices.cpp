#include "tests/platform/linux/kvm_guest_devices.h"

void addVirtioNetworkAndDisk(const FakeMachineTree& tree) {
  tree.addPciFunction("pci0000:00/0000:00:03.0", 0x1af4, 0x1000, 0x1af4, 0x0001, 0x00, 0x020000,
                      "virtio-pci");
  tree.addDevice("pci0000:00/0000:00:03.0/virtio0", {}, "virtio_net");
  tree.addPciFunction("pci0000:00/0000:00:04.0", 0x1af4, 0x1001, 0x1af4, 0x0002, 0x00, 0x010000,
                      "virtio-pci");
  tree.addDevice("pci0000:00/0000:00:04.0/virtio1", {}, "virtio_blk");
}
