#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/wmi/wmi_provider.h"

namespace platform::linuxwmi {

// Setters that leave a property without an entry, which reads as null, when the fact is
// missing. Texts are UTF-8 from the system.
void setText(WmiInstance& instance, const std::string& name,
             const std::optional<std::string>& text);
void setReference(WmiInstance& instance, const std::string& name, const std::string& objectPath);
void setDatetime(WmiInstance& instance, const std::string& name,
                 const std::optional<std::string>& cimDatetime);
void setInteger(WmiInstance& instance, const std::string& name, CIMTYPE type,
                std::optional<std::int64_t> value);
void setUint64(WmiInstance& instance, const std::string& name, std::optional<std::uint64_t> value);
void setBoolean(WmiInstance& instance, const std::string& name, std::optional<bool> value);
void setTextArray(WmiInstance& instance, const std::string& name,
                  const std::optional<std::vector<std::string>>& texts);

// An instance of a device class with the properties they all share: Caption, Description and
// Name give the device's name, DeviceID and PNPDeviceID its instance id.
WmiInstance deviceInstance(const std::string& instanceId, const std::optional<std::string>& name,
                           const std::optional<std::string>& manufacturer);

// A class definition from (name, type) pairs.
WmiClassDefinition classDefinition(const std::string& name,
                                   std::vector<WmiPropertyDefinition> properties);

// An object path as Windows writes it: \\SERVER\root\cimv2:Class.DeviceID="value", with
// backslashes and double quotes of the value escaped.
std::string objectPath(const std::string& server, const std::string& className,
                       const std::string& deviceId);

}  // namespace platform::linuxwmi
