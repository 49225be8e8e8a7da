#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/wmi/linux/linux_classes.h"
#include "platform/wmi/linux/linux_machine.h"
#include "platform/wmi/wmi_provider.h"

namespace platform::linuxwmi {

// Answers the WMI classes the checker asks for from a Linux machine. Each class's instances
// are made once, on the first query, and kept for the provider's life (one run).
class LinuxWmiProvider : public WmiProvider {
 public:
  explicit LinuxWmiProvider(std::shared_ptr<const LinuxMachine> machine);

  std::optional<WmiClassDefinition> findClass(std::string_view className) const override;
  std::vector<WmiInstance> instances(const WmiClassDefinition& wmiClass) const override;

 private:
  std::shared_ptr<const LinuxMachine> machine_;
  std::vector<LinuxClass> classes_;
  mutable std::mutex mutex_;
  mutable std::map<std::string, std::vector<WmiInstance>> made_;
};

// The provider of the machine this program runs on.
std::shared_ptr<const WmiProvider> makeLiveLinuxWmiProvider();

}  // namespace platform::linuxwmi
