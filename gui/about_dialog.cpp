/*
 * Lays out captions, values, a logo and a closing picture at fixed pixel positions. The
 * constructor leaves the version label empty; the first show event calls the stored callback,
 * reformats its text and fills the label before the base class handles the event. Closing deletes
 * the dialog, so it must live on the heap and its pointer must not be used afterwards.
 */
#include "gui/about_dialog.h"

#include <QLabel>
#include <utility>

#include "gui/client_version.h"
#include "gui/picture_button.h"
#include "gui/pictures/pictures.h"
#include "gui/window_fonts.h"

namespace {

QLabel* addLabel(QWidget* dialog, const char* name, int x, int y, const QString& text) {
  auto* label = new QLabel(text, dialog);
  label->setObjectName(QString::fromLatin1(name));
  // Shows the text literally, even if it looks like markup.
  label->setTextFormat(Qt::PlainText);
  label->setFont(microsoftSansSerif(9.25));
  label->move(x, y);
  // No layout manages these labels, so each must be given the size of its text here.
  label->adjustSize();
  return label;
}

}  // namespace

AboutDialog::AboutDialog(std::function<QString()> fileVersion, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      fileVersion_(std::move(fileVersion)) {
  setObjectName(QStringLiteral("AboutDialog"));
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(QStringLiteral(" About Veltrane Platform Check"));
  setWindowIcon(windowIconImages());
  resize(473, 222);

  // Created back to front, so the first of the designed order ends up in front.
  addLabel(this, "labelCompanyNamePrompt", 28, 95, QStringLiteral("Company"));
  addLabel(this, "labelApplicationNamePrompt", 28, 132, QStringLiteral("Application"));
  addLabel(this, "labelVersionNumberPrompt", 28, 175, QStringLiteral("Version"));
  addLabel(this, "labelCompanyName", 136, 95, QStringLiteral("Quillon System Incorporated"));
  // Kept in a member because its text arrives only with the first show event.
  labelVersionNumber_ = addLabel(this, "labelVersionNumber", 136, 175, QString());
  addLabel(this, "labelApplicationName", 136, 132, QStringLiteral("Veltrane Platform Check"));

  auto* pictureBoxLumacorLogo = new QLabel(this);
  pictureBoxLumacorLogo->setObjectName(QStringLiteral("pictureBoxLumacorLogo"));
  pictureBoxLumacorLogo->setPixmap(makerLogoPicture());
  pictureBoxLumacorLogo->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  pictureBoxLumacorLogo->setGeometry(31, 12, 430, 75);

  pictureBoxCloseAboutDialog_ = new PictureButton(closePicture(), this);
  pictureBoxCloseAboutDialog_->setObjectName(QStringLiteral("pictureBoxCloseAboutDialog"));
  pictureBoxCloseAboutDialog_->setGeometry(409, 175, 52, 31);
  connect(pictureBoxCloseAboutDialog_, &PictureButton::clicked, this,
          &AboutDialog::pictureBoxCloseAboutDialog_Click);
}

void AboutDialog::showEvent(QShowEvent* event) {
  // Show events can come more than once; the flag limits the callback to the first.
  if (!loaded_) {
    loaded_ = true;
    AboutDialog_Load();
  }
  QDialog::showEvent(event);
}

void AboutDialog::AboutDialog_Load() {
  // The callback must hold a function: calling an empty std::function throws.
  labelVersionNumber_->setText(GetTavloReadyVersion(fileVersion_()));
  // The label was sized for an empty text, so without this the version would be cut off.
  labelVersionNumber_->adjustSize();
}

void AboutDialog::pictureBoxCloseAboutDialog_Click() { close(); }
