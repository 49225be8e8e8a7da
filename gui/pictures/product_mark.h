#pragma once

#include <QImage>
#include <QRectF>

class QPainter;

// The product's mark: a rounded tile in the window's blue with a white check stroke that
// doubles as a "V". Shared by the logo and the window icon.
void paintProductMark(QPainter& painter, const QRectF& tile);

// The product's icon, `side` pixels square: the mark on a transparent ground. The window's icon
// and the icons installed for the desktop menu are these images.
QImage productIconImage(int side);
