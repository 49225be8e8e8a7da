#include "tools/id_converter/id_xml_file.h"

#include <boost/property_tree/ptree.hpp>
#include <boost/property_tree/xml_parser.hpp>

#include "tools/id_converter/latin1_text.h"

namespace {

using boost::property_tree::ptree;

// push_back, not put: ids are single names, and a repeated id stays a second element.
ptree& addElement(ptree& parent, const std::string& id, const std::string& name) {
  ptree& element = parent.push_back({id, ptree()})->second;
  element.push_back({"<xmlattr>", ptree()})->second.push_back({"name", ptree(toLatin1(name))});
  return element;
}

}  // namespace

bool writeIdXml(const platform::IdDatabase& database, const std::string& rootElementName,
                std::ostream& out) {
  ptree document;
  ptree& root = document.push_back({rootElementName, ptree()})->second;
  for (const auto& vendor : database.vendors) {
    ptree& vendorElement = addElement(root, vendor.id, vendor.name);
    for (const auto& device : vendor.devices) {
      ptree& deviceElement = addElement(vendorElement, device.id, device.name);
      for (const auto& subsystem : device.subsystems) {
        addElement(deviceElement, subsystem.subvendorId + subsystem.subdeviceId, subsystem.name);
      }
    }
  }
  boost::property_tree::write_xml(
      out, document,
      boost::property_tree::xml_writer_make_settings<std::string>('\t', 1, "ISO-8859-1"));
  out.flush();
  return static_cast<bool>(out);
}
