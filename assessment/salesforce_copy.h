#pragma once

#include <boost/property_tree/ptree.hpp>

// The salesforce file as readSalesforceIdFile gives it, made writable as well-formed XML: with
// names in ASCII when the report declares a code page other than the checker's (`ansiCodePage`
// false), an attribute name an element repeats followed by "_2", "_3" ..., and a blank between
// two hyphens in a row and after a last hyphen of a comment. Every text keeps its bytes.
boost::property_tree::ptree writableSalesforceCopy(const boost::property_tree::ptree& record,
                                                   bool ansiCodePage);
