#include "tools/icon_writer/icon_file.h"

#include <QBuffer>
#include <QDataStream>
#include <cstdint>

namespace {

constexpr std::uint16_t kIconResourceType = 1;
constexpr std::uint32_t kHeaderSize = 6;
constexpr std::uint32_t kEntrySize = 16;
constexpr std::uint16_t kBitsPerPixel = 32;

QByteArray pngOf(const QImage& image) {
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return png;
}

// A side as a directory entry's byte holds it.
std::uint8_t sideByte(int side) { return static_cast<std::uint8_t>(side >= 256 ? 0 : side); }

}  // namespace

QByteArray iconFile(const std::vector<QImage>& images) {
  std::vector<QByteArray> pngs;
  for (const QImage& image : images) pngs.push_back(pngOf(image));

  QByteArray file;
  QDataStream out(&file, QIODevice::WriteOnly);
  out.setByteOrder(QDataStream::LittleEndian);
  out << std::uint16_t{0} << kIconResourceType << static_cast<std::uint16_t>(images.size());
  std::uint32_t offset = kHeaderSize + kEntrySize * static_cast<std::uint32_t>(images.size());
  for (std::size_t index = 0; index < images.size(); ++index) {
    out << sideByte(images[index].width()) << sideByte(images[index].height())
        << std::uint8_t{0}   // no palette
        << std::uint8_t{0}   // reserved
        << std::uint16_t{1}  // colour planes
        << kBitsPerPixel << static_cast<std::uint32_t>(pngs[index].size()) << offset;
    offset += static_cast<std::uint32_t>(pngs[index].size());
  }
  for (const QByteArray& png : pngs) out.writeRawData(png.constData(), png.size());
  return file;
}
