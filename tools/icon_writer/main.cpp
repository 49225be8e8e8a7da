// Exports the product's icon, the one the window shows:
//   icon_writer <theme folder> <icon name> <side>...
// as PNG files for the desktop menu, <theme folder>/<side>x<side>/apps/<name>.png for every side
// given, and
//   icon_writer --ico <file> <side>...
// as one Windows icon file holding every side given, for the programs' resources.
#include <QDir>
#include <QFile>
#include <QImage>
#include <QString>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "gui/pictures/product_mark.h"
#include "tools/icon_writer/icon_file.h"

namespace {

constexpr char kIconFileSwitch[] = "--ico";

// The sides given from argv[first] on; empty, after a message, when one is not a size.
std::vector<int> sides(int argc, char* argv[], int first) {
  std::vector<int> all;
  for (int i = first; i < argc; ++i) {
    const int side = std::atoi(argv[i]);
    if (side <= 0) {
      std::cerr << "not an icon size: " << argv[i] << "\n";
      return {};
    }
    all.push_back(side);
  }
  return all;
}

int writeThemeFiles(const QDir& theme, const QString& name, const std::vector<int>& sides) {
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

int writeIconFile(const QString& path, const std::vector<int>& sides) {
  std::vector<QImage> images;
  for (const int side : sides) images.push_back(productIconImage(side));
  QFile file(path);
  const QByteArray contents = iconFile(images);
  if (!file.open(QIODevice::WriteOnly) || file.write(contents) != contents.size()) {
    std::cerr << "cannot write " << path.toStdString() << "\n";
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char* argv[]) {
  if (argc < 4) {
    std::cerr << "usage: " << argv[0] << " <theme folder> <icon name> <side>...\n"
              << "       " << argv[0] << " " << kIconFileSwitch << " <file> <side>...\n";
    return 2;
  }
  const std::vector<int> wanted = sides(argc, argv, 3);
  if (wanted.empty()) return 2;
  if (std::strcmp(argv[1], kIconFileSwitch) == 0) {
    return writeIconFile(QString::fromLocal8Bit(argv[2]), wanted);
  }
  return writeThemeFiles(QDir(QString::fromLocal8Bit(argv[1])), QString::fromLocal8Bit(argv[2]),
                         wanted);
}
