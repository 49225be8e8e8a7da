#include "checker/driver.h"
#include "checker/run_preparation.h"
#include "platform/wmi/linux/linux_wmi_provider.h"
#include "platform/wmi/wmi_provider_registry.h"

int main(int argc, char* argv[]) {
  // On this platform WMI is answered from the machine the checker runs on.
  installWmiProvider(platform::linuxwmi::makeLiveLinuxWmiProvider());
  return runChecker(argc, argv, &prepareRun);
}
