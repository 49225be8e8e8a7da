#pragma once

#include <string>

#include <boost/property_tree/ptree.hpp>

// The salesforce file, parsed, with every name and text in the checker's code page: converted
// from the encoding the file declares (UTF-8 when it declares none or one unknown here), "?"
// for what the code page cannot hold or the file's bytes do not spell. Throws the XML reader's
// error when the file is no regular file, cannot be read, is not well formed or nests its
// elements deeper than that reader may safely go.
boost::property_tree::ptree readSalesforceIdFile(const std::string& path);
