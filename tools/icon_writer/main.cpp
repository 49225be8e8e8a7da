// Exports the product's icon, the one the window shows, as PNG files for the desktop menu:
// <theme folder>/<side>x<side>/apps/<name>.png for every side given; or, with --windows-icon,
// as one .ico file holding every side, for the Windows installer and its shortcut.
#include <QBuffer>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QString>
#include <QtEndian>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "gui/pictures/product_mark.h"

namespace {

constexpr int kIconDirectorySize = 6;
constexpr int kIconEntrySize = 16;

template <typename Number>
void append(QByteArray& bytes, Number value) {
  const Number little = qToLittleEndian(value);
  bytes.append(reinterpret_cast<const char*>(&little), sizeof(little));
}

// An icon file whose images are PNG data, as Windows reads them since Vista: the directory, one
// entry per side (256 is written as 0), then the pictures.
QByteArray windowsIcon(const std::vector<int>& sides) {
  std::vector<QByteArray> pictures;
  for (const int side : sides) {
    QByteArray picture;
    QBuffer buffer(&picture);
    buffer.open(QIODevice::WriteOnly);
    productIconImage(side).save(&buffer, "PNG");
    pictures.push_back(picture);
  }
  QByteArray icon;
  append<quint16>(icon, 0);
  append<quint16>(icon, 1);
  append<quint16>(icon, static_cast<quint16>(sides.size()));
  quint32 offset = kIconDirectorySize + kIconEntrySize * static_cast<quint32>(sides.size());
  for (std::size_t at = 0; at < sides.size(); ++at) {
    const auto side = static_cast<quint8>(sides[at] >= 256 ? 0 : sides[at]);
    append<quint8>(icon, side);
    append<quint8>(icon, side);
    append<quint8>(icon, 0);
    append<quint8>(icon, 0);
    append<quint16>(icon, 1);
    append<quint16>(icon, 32);
    append<quint32>(icon, static_cast<quint32>(pictures[at].size()));
    append<quint32>(icon, offset);
    offset += static_cast<quint32>(pictures[at].size());
  }
  for (const QByteArray& picture : pictures) icon.append(picture);
  return icon;
}

}  // namespace

int main(int argc, char* argv[]) {
  if (argc < 4) {
    std::cerr << "usage: " << argv[0] << " <theme folder> <icon name> <side>...\n"
              << "       " << argv[0] << " --windows-icon <file> <side>...\n";
    return 2;
  }
  const bool windows = std::string(argv[1]) == "--windows-icon";
  std::vector<int> sides;
  for (int i = 3; i < argc; ++i) {
    const int side = std::atoi(argv[i]);
    // An icon file's directory holds no side above 256.
    if (side <= 0 || (windows && side > 256)) {
      std::cerr << "not an icon size: " << argv[i] << "\n";
      return 2;
    }
    sides.push_back(side);
  }
  if (windows) {
    QFile file(QString::fromLocal8Bit(argv[2]));
    if (!file.open(QIODevice::WriteOnly) || file.write(windowsIcon(sides)) < 0) {
      std::cerr << "cannot write " << argv[2] << "\n";
      return 1;
    }
    return 0;
  }
  const QDir theme(QString::fromLocal8Bit(argv[1]));
  const QString name = QString::fromLocal8Bit(argv[2]);
  for (const int side : sides) {
    const QString folder = QStringLiteral("%1x%1/apps").arg(side);
    const QString file = theme.filePath(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
    if (!theme.mkpath(folder) || !productIconImage(side).save(file, "PNG")) {
      std::cerr << "cannot write " << file.toStdString() << "\n";
      return 1;
    }
  }
  return 0;
}
