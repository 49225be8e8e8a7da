#pragma once

#include <QRectF>

class QPainter;

// The product's mark: a rounded tile in the window's blue with a white check stroke that
// doubles as a "V". Shared by the logo and the window icon.
void paintProductMark(QPainter& painter, const QRectF& tile);
