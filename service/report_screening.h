#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/xml_nesting.h"

// The deepest element nesting a report may have. The checker copies the salesforce id file,
// which it reads as deep as kDeepestXmlNesting, below Report and sfdc; what the checker itself
// writes is four levels deep. The property tree's reader descends by recursion and runs out of
// stack some twenty thousand levels down.
inline constexpr std::size_t kDeepestReportNesting = kDeepestXmlNesting + 2;

// The most elements a report may hold. A recorded desktop's report has 709 elements in 40 KB,
// a machine with many adapters and drives a few thousand; parsed, each element costs about
// 520 bytes and 0.7 microseconds, so the elements of one parse cost at most about 50 MB and
// 70 ms; its text is bounded by the request's size.
inline constexpr std::size_t kMostReportElements = 100000;

// The report part's text as UTF-8 (xmlDocumentAsUtf8), after one pass over it that builds
// nothing, so that what the tree would cost is known before it is built. Throws RequestRefused:
// 413 for more than kMostReportElements elements; 400 for elements nested deeper than
// kDeepestReportNesting, for a character XML does not allow (a control character other than
// tab, line feed and carriage return, a surrogate, U+FFFE, U+FFFF), whether written as itself or
// as a character reference. The reason names the line. Bytes 0x80 to 0xFF under a single-byte
// encoding are characters.
std::string screenedReportText(std::string_view part);
