#pragma once

#include <istream>
#include <stdexcept>
#include <string>

#include "platform/wmi/snapshot/snapshot_machine.h"

// A snapshot file that cannot be read or does not describe a machine; the message names the
// source and the element at fault.
class SnapshotError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Reads the XML description of a machine (UTF-8). `sourceName` labels error messages.
//
// <machine>
//   <fault step="security" code="0x80070005"/>      steps: com, security, locator, connect,
//                                                   proxy-blanket
//   <class name="Win32_NetworkAdapterConfiguration">
//     <property name="IPEnabled" type="boolean"/>    WMI type names: sint8 ... uint64, real32,
//     <property name="IPAddress" type="string" array="true"/>  real64, boolean, string,
//                                                    datetime, reference, char16
//     <instance>
//       <value name="IPEnabled">true</value>         absent or <null name="..."/>: null
//       <array name="IPAddress"><item>192.168.1.20</item></array>
//       <fail name="MACAddress" code="0x80041006"/>  reading the property fails
//     </instance>
//     <fault step="query" code="0x80041001"/>
//     <fault step="enumeration" after="2" code="0x80041006"/>  or delay-ms="61000": the object
//   </class>                                                   after the first two comes late
// </machine>
SnapshotMachine readSnapshot(std::istream& xml, const std::string& sourceName);
