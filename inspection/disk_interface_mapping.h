#pragma once

#include <boost/shared_ptr.hpp>

class SystemInformationViaWmi;

// Copies each logical disk's bus ("IDE", "SCSI", "USB" ...) from its physical disk into the
// logical-disk instances as "InterfaceType", following the partition and drive links with
// three auxiliary queries. Disks whose links do not lead to a drive are left as they are; a
// failing partition-links query changes nothing. Always returns true.
bool addDiskInterfaceTypes(boost::shared_ptr<SystemInformationViaWmi> collector);
