/*
 * Runs the main window from first display to finished report, all on the GUI thread. The first
 * show event hides the controls not yet needed, the first paint queues the start of the work, and
 * that step runs the assessment if no response file was given, then reads the response and fills
 * the two panels. The flags loaded_ and shownRaised_ keep the first two steps from happening
 * again. The mouse handlers of all links share llHighlighting, which has to be set up before any
 * of them is called.
 */
#include "gui/ui_window.h"

#include <QCloseEvent>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QScrollArea>
#include <QSplitter>
#include <QUrl>
#include <exception>
#include <memory>

#include "gui/about_dialog.h"
#include "gui/client_version.h"
#include "gui/link_label.h"
#include "gui/picture_button.h"
#include "gui/pictures/pictures.h"
#include "gui/response_presentation.h"
#include "gui/tavlo_compatibility.h"
#include "gui/tavlo_version.h"
#include "gui/window_fonts.h"

namespace {

const QString kWindowTitle = QStringLiteral("Veltrane Platform Check");
const QString kErrorTitle = QStringLiteral("Error");
// TavloCompatibility gives this same text a meaning of its own, the default response path. Here it
// also decides whether the assessment runs, so the two must stay equal.
const QString kNoResponseFile = QStringLiteral("NA");
const QColor kWindowColour(2, 81, 114);
const QColor kLightText(255, 255, 255);
constexpr int kSplitterDistance = 281;

void setTextColour(QWidget* widget, QPalette::ColorRole role, const QColor& colour) {
  // The palette is copied, changed and set back, so the widget's other colours stay as they are.
  QPalette colours = widget->palette();
  colours.setColor(role, colour);
  widget->setPalette(colours);
}

// The left panel: its picture stretched over whatever size the splitter gives it.
class PicturePanel : public QWidget {
 public:
  PicturePanel(const QPixmap& picture, QWidget* parent) : QWidget(parent), picture_(picture) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Drawing into rect() stretches the picture to the panel's current size without keeping its
    // proportions.
    painter.drawPixmap(rect(), picture_);
  }

 private:
  QPixmap picture_;
};

QLabel* whiteLogo(const QString& name, const QRect& geometry, QWidget* parent) {
  auto* picture = new QLabel(parent);
  picture->setObjectName(name);
  picture->setPixmap(logoPicture());
  picture->setAlignment(Qt::AlignCenter);
  // Together with the white Window colour this makes the logo opaque.
  picture->setAutoFillBackground(true);
  setTextColour(picture, QPalette::Window, Qt::white);
  picture->setGeometry(geometry);
  return picture;
}

PictureButton* pictureButton(const QString& name, const QPixmap& picture, const QRect& geometry,
                             QWidget* parent) {
  auto* button = new PictureButton(picture, parent);
  button->setObjectName(name);
  button->setGeometry(geometry);
  return button;
}

}  // namespace

UiWindow::UiWindow(const boost::function<void()>& func, const QString& responseFilePath,
                   WindowServices services)
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                           Qt::WindowCloseButtonHint),
      fn(func),
      _responseFilePath(responseFilePath),
      services_(std::move(services)),
      background_(windowBackgroundPicture()) {
  setObjectName(QStringLiteral("UiWindow"));
  setWindowTitle(kWindowTitle);
  setWindowIcon(windowIconImages());
  setFont(microsoftSansSerif(8.25));
  // The fixed size is what allows the absolute positions in createControls. The window flags leave
  // out a maximize button to match.
  setFixedSize(859, 515);
  createControls();
}

UiWindow::~UiWindow() = default;

void UiWindow::createControls() {
  // Created back to front: the first control of the designed order ends up in front.
  splitContainerLinksAndResponse = new QSplitter(Qt::Horizontal, this);
  splitContainerLinksAndResponse->setObjectName(QStringLiteral("splitContainerLinksAndResponse"));
  splitContainerLinksAndResponse->setGeometry(12, 12, 835, 467);
  splitContainerLinksAndResponse->setChildrenCollapsible(false);
  splitContainerLinksAndResponse->addWidget(createLinkPanel());
  splitContainerLinksAndResponse->addWidget(createResponsePanel());
  // The handle takes its width from the right panel. With a handle of 5, for example, the sizes
  // are 281 and 835 - 281 - 5 = 549.
  splitContainerLinksAndResponse->setSizes(
      {kSplitterDistance, 835 - kSplitterDistance - splitContainerLinksAndResponse->handleWidth()});

  // The progress controls lie over the area of the splitter and are created after it, so they
  // stack in front.
  statusBar = new QProgressBar(this);
  statusBar->setObjectName(QStringLiteral("statusBar"));
  statusBar->setGeometry(311, 169, 261, 23);
  statusBar->setTextVisible(false);
  statusBar->hide();

  statusLabel = new QLabel(QStringLiteral("Running"), this);
  statusLabel->setObjectName(QStringLiteral("statusLabel"));
  statusLabel->setTextFormat(Qt::PlainText);
  setTextColour(statusLabel, QPalette::WindowText, kLightText);
  statusLabel->move(308, 195);
  statusLabel->adjustSize();
  statusLabel->hide();

  // The button row starts at y = 481, just below the splitter's end at 12 + 467 = 479. The Close
  // button ends at 796 + 51 = 847, level with the splitter's right edge at 12 + 835.
  pictureBoxAbout =
      pictureButton(QStringLiteral("pictureBoxAbout"), aboutPicture(), {739, 481, 51, 30}, this);
  connect(pictureBoxAbout, &PictureButton::clicked, this, &UiWindow::pictureBoxAbout_Click);
  pictureBoxClose =
      pictureButton(QStringLiteral("pictureBoxClose"), closePicture(), {796, 481, 51, 30}, this);
  connect(pictureBoxClose, &PictureButton::clicked, this, &UiWindow::pictureBoxClose_Click);
  // The two visible picture buttons end the tab order.
  for (PictureButton* button : {pictureBoxAbout, pictureBoxClose}) {
    // The buttons can be reached with the Tab key, but a click doesn't move the focus to them.
    button->setFocusPolicy(Qt::TabFocus);
  }
  setTabOrder(pictureBoxAbout, pictureBoxClose);
  pictureBoxCheckAgain = pictureButton(QStringLiteral("pictureBoxCheckAgain"), checkAgainPicture(),
                                       {641, 481, 92, 30}, this);

  pictureBoxLogoProgress =
      whiteLogo(QStringLiteral("pictureBoxLogoProgress"), {311, 100, 261, 63}, this);
  pictureBoxLogoProgress->hide();
}

QWidget* UiWindow::createLinkPanel() {
  // Created without a parent; addWidget in createControls makes the splitter its owner.
  linkPanel_ = new PicturePanel(leftPanelPicture(), nullptr);
  linkPanel_->setObjectName(QStringLiteral("linkPanel"));
  linkPanel_->setContentsMargins(10, 10, 10, 10);
  // Links made in this panel take this colour, readable on the dark panel.
  setTextColour(linkPanel_, QPalette::Link, kLightText);

  logo = whiteLogo(QStringLiteral("logo"), {13, 13, 257, 65}, linkPanel_);

  linkLabelLumacor = new LinkLabel(linkPanel_);
  linkLabelLumacor->setObjectName(QStringLiteral("linkLabelLumacor"));
  linkLabelLumacor->setFont(linkLabelFont());
  linkLabelLumacor->setText(QStringLiteral("Quillon System, Inc."));
  // Well below the response links, the seventh of which starts at y = 300.
  linkLabelLumacor->move(13, 422);
  linkLabelLumacor->adjustSize();
  connect(linkLabelLumacor, &LinkLabel::LinkClicked, this, &UiWindow::linkLabelLumacor_LinkClicked);
  // The signal is wrapped to pass the link along, because the same two handlers also serve the
  // response links.
  connect(linkLabelLumacor, &LinkLabel::MouseHover, this,
          [this] { linkLabelLumacor_MouseHover(linkLabelLumacor); });
  connect(linkLabelLumacor, &LinkLabel::MouseLeave, this,
          [this] { linkLabelLumacor_MouseLeave(linkLabelLumacor); });
  return linkPanel_;
}

QWidget* UiWindow::createResponsePanel() {
  auto* scroller = new QScrollArea;
  scroller->setObjectName(QStringLiteral("responsePanel"));
  scroller->setFrameShape(QFrame::NoFrame);
  // Lets the row panel follow the viewport's width while its height grows with the rows.
  scroller->setWidgetResizable(true);
  // Rows fit the panel's width (long texts are cut), so only scrolling down is ever needed.
  scroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Not a tab stop of its own: its rows are, and it scrolls to the row that has the focus.
  scroller->setFocusPolicy(Qt::NoFocus);
  // It gets no layout here because ResponsePresentation installs its own, and a widget can hold
  // only one.
  rowPanel_ = new QWidget;
  rowPanel_->setObjectName(QStringLiteral("rowPanel"));
  rowPanel_->setContentsMargins(10, 0, 0, 0);
  scroller->setWidget(rowPanel_);
  // Both the viewport and the rows' panel let the window's background show through.
  scroller->viewport()->setAutoFillBackground(false);
  // This has to follow setWidget, which turns the automatic background on for the widget it is
  // given.
  rowPanel_->setAutoFillBackground(false);
  return scroller;
}

void UiWindow::showEvent(QShowEvent* event) {
  // Show events can come more than once, for instance when the window is hidden and shown again.
  // Loading runs before the base class call and thus before the first paint, so the hidden
  // controls never flash up.
  if (!loaded_) {
    loaded_ = true;
    UiWindow_Load();
  }
  QWidget::showEvent(event);
}

void UiWindow::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), kWindowColour);
  // Centres the picture. One larger than the window gets a negative offset and is cut on both
  // sides: at 900 wide, (859 - 900) / 2 = -20.
  painter.drawPixmap((width() - background_.width()) / 2, (height() - background_.height()) / 2,
                     background_);
  // "Shown" follows the first paint, so the window is on screen before the assessment
  // takes over the thread.
  if (!shownRaised_) {
    shownRaised_ = true;
    // Queued, so the work starts from the event loop after this paint event has returned. A direct
    // call would block inside the painting.
    QMetaObject::invokeMethod(this, &UiWindow::UiWindow_Shown, Qt::QueuedConnection);
  }
}

void UiWindow::closeEvent(QCloseEvent* event) {
  QWidget::closeEvent(event);
  // The Close button and the title bar both end up here, so listeners hear of either.
  emit closed();
}

void UiWindow::UiWindow_Load() {
  pictureBoxAbout->hide();
  pictureBoxClose->hide();
  pictureBoxCheckAgain->hide();
  splitContainerLinksAndResponse->hide();
  // Takes the link's colour before the mouse can reach it. The hover and leave handlers use
  // llHighlighting without testing it, so this must have run first.
  llHighlighting.emplace(linkLabelLumacor->LinkColor());
}

void UiWindow::UiWindow_Shown() { RunTavloCompatibilityValidation(); }

void UiWindow::pictureBoxClose_Click() { close(); }

void UiWindow::pictureBoxAbout_Click() {
  // show() returns at once, so the dialog is on the heap to live on after this call.
  auto* dialog = new AboutDialog(services_.fileVersion, this);
  dialog->show();
}

void UiWindow::linkLabelLumacor_LinkClicked() {
  services_.openUrl(QUrl(QStringLiteral(RVB_MAKER_SITE_URL)));
}

void UiWindow::linkLabelLumacor_MouseHover(LinkLabel* link) {
  llHighlighting->HandleMouseHover(link);
}

void UiWindow::linkLabelLumacor_MouseLeave(LinkLabel* link) {
  llHighlighting->HandleMouseLeave(link);
}

void UiWindow::RunTavloCompatibilityValidation() {
  setProgressAreaVisible(true);
  // With a real path the assessment is skipped and that file is displayed directly.
  if (_responseFilePath == kNoResponseFile) {
    // Paint the progress area now: the assessment keeps the thread until it returns. The logo
    // paints its own opaque background, so the window's repaint leaves its place out and counts
    // on the logo's own update, which showing it has only posted: paint the logo as well.
    repaint();
    pictureBoxLogoProgress->repaint();
    fn.run();
  }
  setProgressAreaVisible(false);
  splitContainerLinksAndResponse->show();
  // Returns normally for an unreadable response or an outdated client too, so About and Close
  // appear whatever the outcome and the user can still leave.
  DisplayXmlCompatibilityResponse();
  pictureBoxCheckAgain->hide();
  pictureBoxClose->show();
  pictureBoxAbout->show();
}

void UiWindow::DisplayXmlCompatibilityResponse() {
  // Hidden while it is filled and shown again only at the very end, so both early returns leave
  // the window without a half-built view.
  splitContainerLinksAndResponse->hide();
  // Declared outside the try block because it is used after it. It is destroyed when this method
  // returns; the view lives on in the widgets.
  std::unique_ptr<TavloCompatibility> reader;
  try {
    reader = std::make_unique<TavloCompatibility>(_responseFilePath);
  } catch (const std::exception& error) {
    services_.showMessage(this, QMessageBox::NoIcon, QString::fromStdString(error.what()),
                          kErrorTitle);
    return;
  }
  // Checked before anything is built, because the upgrade message replaces the verdict. Server
  // "4.1.0" against client "3.9.2" stops here, since 4 > 3; "3.9.0" against "3.1.0" goes on.
  if (NeedNewTavloVersion(reader->GetCompatiblityServerVersion(), GetTavloReadyVersion())) {
    services_.showMessage(this, QMessageBox::NoIcon, QString::fromLatin1(kUpgradeMessage),
                          kWindowTitle);
    pictureBoxCheckAgain->hide();
    pictureBoxClose->show();
    pictureBoxAbout->show();
    return;
  }
  presentation_ = std::make_unique<ResponsePresentation>(
      linkPanel_, rowPanel_, services_.openUrl,
      [this](LinkLabel* link) { linkLabelLumacor_MouseHover(link); },
      [this](LinkLabel* link) { linkLabelLumacor_MouseLeave(link); });
  presentation_->BuildResponseView(*reader);
  // Needs the finished links and rows, so it can't run before BuildResponseView.
  orderTabStops();
  splitContainerLinksAndResponse->show();
}

// The links first, by their tab indices (response links 0 to 6, the company link 4; on a tie
// the company link, placed first, goes first), then the rows that take the focus from the top,
// then About and Close.
void UiWindow::orderTabStops() {
  constexpr int kCompanyLinkTabIndex = 4;
  QList<QWidget*> chain;
  for (int index = 0;; ++index) {
    // Tested before the lookup, so with exactly four response links the company link still gets
    // its place before the loop ends. Six links give 0, 1, 2, 3, company, 4, 5.
    if (index == kCompanyLinkTabIndex) chain.append(linkLabelLumacor);
    auto* link = linkPanel_->findChild<LinkLabel*>(QStringLiteral("linkLabelDynamic%1").arg(index),
                                                   Qt::FindDirectChildrenOnly);
    if (link == nullptr) break;
    chain.append(link);
  }
  // With fewer than four response links the loop ends before index 4, and the company link goes
  // after them: 0, 1, company.
  if (!chain.contains(linkLabelLumacor)) chain.append(linkLabelLumacor);
  for (QWidget* row : presentation_->RowsFromTheTop()) {
    if (row->focusPolicy() & Qt::TabFocus) chain.append(row);
  }
  chain << pictureBoxAbout << pictureBoxClose;
  // Each call places one widget right after its predecessor, so the pairs have to be linked from
  // the front: a to b, then b to c.
  for (qsizetype i = 1; i < chain.size(); ++i) setTabOrder(chain[i - 1], chain[i]);
}

void UiWindow::setProgressAreaVisible(bool visible) {
  statusLabel->setVisible(visible);
  statusBar->setVisible(visible);
  pictureBoxLogoProgress->setVisible(visible);
}

QString UiWindow::GetTavloReadyVersion() const {
  // The leading "::" picks the free function. Without it the name would mean this member, which
  // takes no argument.
  return ::GetTavloReadyVersion(services_.fileVersion());
}
