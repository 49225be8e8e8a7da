#pragma once

#include <QDialog>
#include <QString>
#include <functional>

class QLabel;
class PictureButton;

// The About box: maker, application and the version of the running checker. Shown without
// blocking its parent; closing it releases it.
class AboutDialog : public QDialog {
  Q_OBJECT

 public:
  // `fileVersion` gives the running program's file version text ("3, 0, 0, 0").
  AboutDialog(std::function<QString()> fileVersion, QWidget* parent = nullptr);

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void AboutDialog_Load();
  void pictureBoxCloseAboutDialog_Click();

  std::function<QString()> fileVersion_;
  bool loaded_ = false;
  QLabel* labelVersionNumber_ = nullptr;
  PictureButton* pictureBoxCloseAboutDialog_ = nullptr;
};
