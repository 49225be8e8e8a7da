#pragma once

#include <string>

#include <boost/property_tree/ptree.hpp>

// The salesforce file, parsed, with every name and text in the checker's code page: its bytes
// read as xmlDocumentAsUtf8 reads them, "?" for a character of a text that the code page cannot
// hold, names as xmlNameInCodePage writes them, a colon kept only after a prefix that a
// declaration of the record binds where the name stands. Throws the XML reader's error when the
// file is no regular file, cannot be read, is not well formed (a zero character followed by
// anything but zeros included, where that reader would silently stop) or nests its elements deeper
// than that reader may safely go.
boost::property_tree::ptree readSalesforceIdFile(const std::string& path);
