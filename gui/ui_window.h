#pragma once

#include <QPixmap>
#include <QString>
#include <QWidget>
#include <memory>
#include <optional>

#include <boost/function.hpp>

#include "gui/assessment_function_copy.h"
#include "gui/link_label_highlighting.h"
#include "gui/window_services.h"

class LinkLabel;
class PictureButton;
class QLabel;
class QProgressBar;
class QSplitter;
class ResponsePresentation;

// The main window: a progress area while the assessment runs, then the compatibility
// response with its links and verdict rows, and the close and About buttons.
class UiWindow : public QWidget {
  Q_OBJECT

 public:
  // Keeps a copy of `func`; `responseFilePath` is "NA" (run `func`, then show
  // "./response.xml") or the path of a response file to show without running anything.
  UiWindow(const boost::function<void()>& func, const QString& responseFilePath,
           WindowServices services = desktopServices());
  ~UiWindow() override;

  QLabel* getStatusLabel() const { return statusLabel; }
  QProgressBar* getStatusProgressBar() const { return statusBar; }

 signals:
  // The window has been closed, by its close button or its frame.
  void closed();

 protected:
  void showEvent(QShowEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void createControls();
  QWidget* createLinkPanel();
  QWidget* createResponsePanel();
  void orderTabStops();

  void UiWindow_Load();
  void UiWindow_Shown();
  void pictureBoxClose_Click();
  void pictureBoxAbout_Click();
  void linkLabelLumacor_LinkClicked();
  void linkLabelLumacor_MouseHover(LinkLabel* link);
  void linkLabelLumacor_MouseLeave(LinkLabel* link);

  void RunTavloCompatibilityValidation();
  void DisplayXmlCompatibilityResponse();
  void setProgressAreaVisible(bool visible);
  QString GetTavloReadyVersion() const;

  AssessmentFunctionCopy fn;
  QString _responseFilePath;
  std::optional<LinkLabelHighlighting> llHighlighting;
  WindowServices services_;
  std::unique_ptr<ResponsePresentation> presentation_;
  QPixmap background_;
  bool loaded_ = false;
  bool shownRaised_ = false;

  QLabel* pictureBoxLogoProgress = nullptr;
  PictureButton* pictureBoxCheckAgain = nullptr;
  PictureButton* pictureBoxClose = nullptr;
  PictureButton* pictureBoxAbout = nullptr;
  QLabel* statusLabel = nullptr;
  QProgressBar* statusBar = nullptr;
  QSplitter* splitContainerLinksAndResponse = nullptr;
  QWidget* linkPanel_ = nullptr;
  QWidget* rowPanel_ = nullptr;
  QLabel* logo = nullptr;
  LinkLabel* linkLabelLumacor = nullptr;
};
