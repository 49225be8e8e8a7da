#pragma once

#include <string>

// The option list as the checker prints it. The server host is a build setting; a host name
// of the default's length puts the url entry's description on the lines below it.
inline std::string expectedHelpText(const std::string& defaultHost) {
  return "Allowed Options:\n"
         "  -h [ --help ]                         show help message\n"
         "  -x [ --pci-xml ] arg (=./pciids.xml)  Path to the pciids.xml file\n"
         "  -u [ --usb-xml ] arg (=./usbids.xml)  Path to the usbids.xml file\n"
         "  -s [ --saleforce-id ] arg (=./sfdc.xml)\n"
         "                                        Path to the salesforce id file\n"
         "  -c [ --console ]                      Console Mode\n"
         "  -r [ --url ] arg (=" +
         defaultHost +
         ")\n"
         "                                        Compatibility check url name or ip \n"
         "                                        address\n"
         "  -i [ --input ] [=arg(=./response.xml)]\n"
         "                                        Display response from a file instead of\n"
         "                                        from the compatiblity server.\n"
         "  -l [ --load ] [=arg(=./result.xml)]   Send compatiblity request from a file \n"
         "                                        instead of from a hardware inspection.\n";
}
