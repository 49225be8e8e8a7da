// Exports the product's icon, the one the window shows, as PNG files for the desktop menu:
// <theme folder>/<side>x<side>/apps/<name>.png for every side given.
#include <QDir>
#include <QImage>
#include <QString>
#include <cstdlib>
#include <iostream>
#include <string>

#include "gui/pictures/product_mark.h"

int main(int argc, char* argv[]) {
  if (argc < 4) {
    std::cerr << "usage: " << argv[0] << " <theme folder> <icon name> <side>...\n";
    return 2;
  }
  const QDir theme(QString::fromLocal8Bit(argv[1]));
  const QString name = QString::fromLocal8Bit(argv[2]);
  for (int i = 3; i < argc; ++i) {
    const int side = std::atoi(argv[i]);
    if (side <= 0) {
      std::cerr << "not an icon size: " << argv[i] << "\n";
      return 2;
    }
    const QString folder = QStringLiteral("%1x%1/apps").arg(side);
    const QString file = theme.filePath(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
    if (!theme.mkpath(folder) || !productIconImage(side).save(file, "PNG")) {
      std::cerr << "cannot write " << file.toStdString() << "\n";
      return 1;
    }
  }
  return 0;
}
