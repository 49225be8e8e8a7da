#pragma once

#include <QIcon>
#include <QPixmap>

// The library's own pictures, drawn on demand at their fixed sizes. They need a running
// QGuiApplication (fonts and pixmaps).

// 859 x 515: the main window's background, drawn over the window colour.
QPixmap windowBackgroundPicture();
// 281 x 467: the frosted panel behind the link list.
QPixmap leftPanelPicture();
// 250 x 65: the product logo on a white ground.
QPixmap logoPicture();
// 250 x 65: the maker's logo for the About box.
QPixmap makerLogoPicture();
// 50 x 29, 50 x 29 and 90 x 29: the picture buttons.
QPixmap closePicture();
QPixmap aboutPicture();
QPixmap checkAgainPicture();
// The window icon with 48, 32, 24 and 16 pixel images.
QIcon windowIconImages();
