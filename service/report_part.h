#pragma once

#include <string>

// The content of the one "results" part of a multipart/form-data body, after checking the
// framing: `contentType` names the boundary, the body opens with it (no preamble), holds a
// single part whose Content-Disposition names the field "results", and closes with the final
// boundary and CR LF (no epilogue). Throws RequestRefused (400) on any deviation.
std::string extractReportPart(const std::string& contentType, const std::string& body);
