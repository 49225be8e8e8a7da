#include "tools/icon_writer/icon_file.h"

#include <QImage>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

namespace {

std::uint32_t littleEndian(const QByteArray& bytes, int at, int size) {
  std::uint32_t value = 0;
  for (int i = size - 1; i >= 0; --i) value = value << 8 | static_cast<std::uint8_t>(bytes[at + i]);
  return value;
}

QImage filled(int side, QColor colour) {
  QImage image(side, side, QImage::Format_ARGB32);
  image.fill(colour);
  return image;
}

TEST(IconFile, EveryImageIsAPngThatTheDirectoryPointsTo) {
  struct Case {
    const char* name;
    int side;
    std::uint8_t sideByte;
    QColor colour;
  };
  const Case cases[] = {
      {"small", 16, 16, Qt::red},
      {"middle", 48, 48, Qt::green},
      {"largest, written as 0", 256, 0, Qt::blue},
  };
  std::vector<QImage> images;
  for (const Case& c : cases) images.push_back(filled(c.side, c.colour));
  const QByteArray file = iconFile(images);

  ASSERT_GE(file.size(), 6 + 16 * 3);
  EXPECT_EQ(littleEndian(file, 0, 2), 0u);
  EXPECT_EQ(littleEndian(file, 2, 2), 1u) << "an icon, not a cursor";
  ASSERT_EQ(littleEndian(file, 4, 2), 3u);
  std::uint32_t expectedOffset = 6 + 16 * 3;
  for (int index = 0; index < 3; ++index) {
    const Case& c = cases[index];
    SCOPED_TRACE(c.name);
    const int entry = 6 + 16 * index;
    EXPECT_EQ(littleEndian(file, entry, 1), c.sideByte);
    EXPECT_EQ(littleEndian(file, entry + 1, 1), c.sideByte);
    EXPECT_EQ(littleEndian(file, entry + 4, 2), 1u) << "colour planes";
    EXPECT_EQ(littleEndian(file, entry + 6, 2), 32u) << "bits per pixel";
    const std::uint32_t size = littleEndian(file, entry + 8, 4);
    const std::uint32_t offset = littleEndian(file, entry + 12, 4);
    EXPECT_EQ(offset, expectedOffset) << "images follow each other in the directory's order";
    ASSERT_LE(offset + size, static_cast<std::uint32_t>(file.size()));
    const QByteArray png = file.mid(static_cast<int>(offset), static_cast<int>(size));
    EXPECT_TRUE(png.startsWith("\x89PNG"));
    const QImage read = QImage::fromData(png, "PNG");
    ASSERT_EQ(read.size(), QSize(c.side, c.side));
    EXPECT_EQ(read.pixelColor(c.side / 2, c.side / 2), c.colour);
    expectedOffset = offset + size;
  }
  EXPECT_EQ(expectedOffset, static_cast<std::uint32_t>(file.size())) << "nothing after the last";
}

}  // namespace
