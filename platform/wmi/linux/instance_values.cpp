/*
 * Fills WMI instances from optional facts, converting UTF-8 text to wide strings on the way in.
 * The class files build their rows with these setters, so the rule that a missing fact leaves no
 * entry is kept in one place. Object paths for references are also composed here and then stored
 * through setReference.
 */
#include "platform/wmi/linux/instance_values.h"

#include "platform/wmi/utf8_text.h"

namespace platform::linuxwmi {

void setText(WmiInstance& instance, const std::string& name,
             const std::optional<std::string>& text) {
  // A present value replaces an earlier one of the same name, but nullopt does not clear it. The
  // other setters that take an optional behave alike.
  if (text) instance.values.insert_or_assign(name, WmiValue::string(wideFromUtf8(*text)));
}

void setReference(WmiInstance& instance, const std::string& name, const std::string& path) {
  instance.values.insert_or_assign(name, WmiValue::reference(wideFromUtf8(path)));
}

void setDatetime(WmiInstance& instance, const std::string& name,
                 const std::optional<std::string>& cimDatetime) {
  if (cimDatetime) {
    instance.values.insert_or_assign(name, WmiValue::datetime(wideFromUtf8(*cimDatetime)));
  }
}

// The caller picks the CIM type, which should agree with the type given for the property in
// classDefinition.
void setInteger(WmiInstance& instance, const std::string& name, CIMTYPE type,
                std::optional<std::int64_t> value) {
  if (value) instance.values.insert_or_assign(name, WmiValue::integer(type, *value));
}

// Kept apart from setInteger because std::int64_t cannot hold values above 2^63 - 1.
void setUint64(WmiInstance& instance, const std::string& name, std::optional<std::uint64_t> value) {
  if (value) instance.values.insert_or_assign(name, WmiValue::uint64(*value));
}

void setBoolean(WmiInstance& instance, const std::string& name, std::optional<bool> value) {
  if (value) instance.values.insert_or_assign(name, WmiValue::boolean(*value));
}

void setTextArray(WmiInstance& instance, const std::string& name,
                  const std::optional<std::vector<std::string>>& texts) {
  // Only nullopt leaves the property out; an empty list is stored as an empty array.
  if (!texts) return;
  std::vector<std::wstring> elements;
  for (const auto& text : *texts) elements.push_back(wideFromUtf8(text));
  instance.values.insert_or_assign(name, WmiValue::stringArray(std::move(elements)));
}

// A missing name leaves Caption, Description and Name all without an entry, while both id
// properties are set regardless.
WmiInstance deviceInstance(const std::string& instanceId, const std::optional<std::string>& name,
                           const std::optional<std::string>& manufacturer) {
  WmiInstance instance;
  setText(instance, "Caption", name);
  setText(instance, "Description", name);
  setText(instance, "DeviceID", instanceId);
  setText(instance, "Manufacturer", manufacturer);
  setText(instance, "Name", name);
  setText(instance, "PNPDeviceID", instanceId);
  return instance;
}

WmiClassDefinition classDefinition(const std::string& name,
                                   std::vector<WmiPropertyDefinition> properties) {
  return WmiClassDefinition{name, std::move(properties)};
}

std::string objectPath(const std::string& server, const std::string& className,
                       const std::string& deviceId) {
  std::string escaped;
  for (const char c : deviceId) {
    // The id \\.\PHYSICALDRIVE0 becomes \\\\.\\PHYSICALDRIVE0 inside the quotes, whereas "C:"
    // stays as it is. Without this a quote in the id would end the value early. Only the id is
    // escaped, not the server or class name.
    if (c == '\\' || c == '"') escaped += '\\';
    escaped += c;
  }
  return "\\\\" + server + "\\root\\cimv2:" + className + ".DeviceID=\"" + escaped + "\"";
}

}  // namespace platform::linuxwmi
