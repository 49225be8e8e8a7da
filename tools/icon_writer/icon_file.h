#pragma once

#include <QByteArray>
#include <QImage>
#include <vector>

// A Windows icon file (.ico) holding `images`, each stored as PNG, in the order given. Sides of
// up to 256 pixels; the file format writes 256 as 0.
QByteArray iconFile(const std::vector<QImage>& images);
