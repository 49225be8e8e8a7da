/*
 * Writes the content through directory_, which is declared, and so constructed, before path_.
 */
#include "tests/gui/response_file.h"

ResponseFile::ResponseFile(const std::string& content)
    : path_(QString::fromStdString(directory_.writeFile("response.xml", content).string())) {}
