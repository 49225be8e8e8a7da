/*
 * Renders the window's pictures and its icon and checks pixel sizes and colour counts, so that a
 * picture that comes out blank or flat fails even when its size is right.
 */
#include "gui/pictures/pictures.h"

#include <QImage>
#include <set>

#include <gtest/gtest.h>

namespace {

// Distinct colours in a picture; a blank or single-colour picture has one.
std::size_t colourCount(const QPixmap& picture) {
  // A null pixmap gives an image of zero height, so the loops are skipped and the count is 0,
  // below both limits used here.
  const QImage image = picture.toImage();
  std::set<QRgb> colours;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) colours.insert(image.pixel(x, y));
  }
  return colours.size();
}

TEST(PicturesTest, EveryPictureIsDrawnAtItsSize) {
  struct Case {
    const char* name;
    QPixmap picture;
    QSize size;
  };
  const Case cases[] = {
      {"window background", windowBackgroundPicture(), {859, 515}},
      {"left panel", leftPanelPicture(), {281, 467}},
      {"logo", logoPicture(), {250, 65}},
      {"maker's logo", makerLogoPicture(), {250, 65}},
      {"close", closePicture(), {50, 29}},
      {"about", aboutPicture(), {50, 29}},
      {"check again", checkAgainPicture(), {90, 29}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.picture.size(), c.size);
    EXPECT_GT(colourCount(c.picture), 20u);
  }
}

TEST(PicturesTest, IconCarriesFourSizes) {
  const QIcon icon = windowIconImages();
  // List equality compares position by position, so the sizes must also come largest first.
  EXPECT_EQ(icon.availableSizes(), (QList<QSize>{{48, 48}, {32, 32}, {24, 24}, {16, 16}}));
  for (const QSize& size : icon.availableSizes()) {
    SCOPED_TRACE(size.width());
    EXPECT_GT(colourCount(icon.pixmap(size)), 10u);
  }
}

}  // namespace
