/*
 * Turns a parsed compatibility response into widgets: clickable links in one panel and a stack of
 * verdict rows in the other. Rows are inserted at index 0 of the layout, so whatever must read
 * below has to be built first: notes before devices, devices before their sub-category,
 * sub-categories before the summary, and the overall row last. While building, the detail rows of
 * a category are collected in lists and then handed to its summary row, which shows and hides
 * them. Device text goes through doubleAmpersands before it reaches a row.
 */
#include "gui/response_presentation.h"

#include <QUrl>
#include <QVBoxLayout>
#include <QWidget>
#include <utility>
#include <vector>

#include "gui/controls/tool_strip_status_detail.h"
#include "gui/controls/tool_strip_status_overall.h"
#include "gui/controls/tool_strip_status_sub_category.h"
#include "gui/controls/tool_strip_status_summary.h"
#include "gui/link_label.h"
#include "gui/response_outline.h"
#include "gui/tavlo_compatibility.h"
#include "gui/window_fonts.h"

namespace {

constexpr int kLinkLeft = 10;
constexpr int kFirstLinkTop = 90;
constexpr int kLinkSpacing = 35;
// UiWindow::orderTabStops looks the links up by this prefix plus a number counted from 0, and
// stops at the first number it can't find. Changing the prefix here alone drops the links from the
// tab order.
const QString kLinkNamePrefix = "linkLabelDynamic";
const QString kOverallName = "toolStripStatusOverall1";

// Keeps an "&" in response text from being taken as a keyboard-mnemonic marker.
QString doubleAmpersands(QString text) { return text.replace("&", "&&"); }

// A link's stored address is only acted on when it is an http or https address.
bool isWebAddress(const QUrl& url) {
  const QString scheme = url.scheme().toLower();
  // The host test rejects addresses such as "http:page", which parse with the right scheme but
  // lead to no server.
  return url.isValid() && (scheme == "http" || scheme == "https") && !url.host().isEmpty();
}

}  // namespace

// Neither panel is owned here. The layout, rows and links are created with a panel as their Qt
// parent, so they are deleted with it and not with this object.
ResponsePresentation::ResponsePresentation(QWidget* linkPanel, QWidget* rowPanel, UrlOpener openUrl,
                                           LinkHighlighter mouseHover, LinkHighlighter mouseLeave)
    : linkPanel_(linkPanel),
      rowPanel_(rowPanel),
      rowLayout_(new QVBoxLayout(rowPanel)),
      openUrl_(std::move(openUrl)),
      mouseHover_(std::move(mouseHover)),
      mouseLeave_(std::move(mouseLeave)) {
  rowLayout_->setContentsMargins(0, 0, 0, 0);
  rowLayout_->setSpacing(2);
  // The stretch stays last because rows are inserted in front of it. It takes up the spare height,
  // so a few rows stay packed at the top instead of spreading over the panel.
  rowLayout_->addStretch(1);
}

// Rows dock to the top edge: each new row lands above those added before it.
void ResponsePresentation::dockToTop(QWidget* row) {
  rowLayout_->insertWidget(0, row);
  // A child added to a parent that is already on screen stays hidden until it is shown explicitly.
  row->show();
}

QList<QWidget*> ResponsePresentation::RowsFromTheTop() const {
  QList<QWidget*> rows;
  for (int i = 0; i < rowLayout_->count(); ++i) {
    // The stretch is a layout item without a widget, so it is left out here. Hidden detail rows
    // are still layout items and are included.
    if (QWidget* row = rowLayout_->itemAt(i)->widget()) rows.append(row);
  }
  return rows;
}

void ResponsePresentation::BuildResponseView(const TavloCompatibility& reader) {
  AddLinksFromResponse(reader);
  for (const HardwareCategory& category : kHardwareCategories) {
    std::vector<QList<QWidget*>> subCategoryRows;
    for (const char* subCategory : category.subCategories) {
      // The lists are kept until the summary exists, because the summary has to be created after
      // these rows to land above them.
      subCategoryRows.push_back(AddDetailOfDevices(reader, category.name, subCategory));
    }
    toolStripStatusSummary* summary = AddSummary(reader, category.name);
    for (const QList<QWidget*>& rows : subCategoryRows) {
      AddDetailControlsToSummaryControlShowHideList(summary, rows);
    }
    // Hiding waits until the rows of every sub-category are registered with the summary.
    summary->HideDetails();
  }
  AddOverallStatus(reader);
}

void ResponsePresentation::AddLinksFromResponse(const TavloCompatibility& reader) {
  const QList<URLLinkInfo> links = linksShown(reader);
  for (int index = 0; index < links.size(); ++index) {
    LinkLabel* link = createLink(kLinkNamePrefix + QString::number(index), index);
    link->setText(links[index].DisplayText);
    link->SetLinkAddress(links[index].Url);
    // A text too long for the panel is cut, not drawn over its edge.
    link->setMaximumWidth(linkPanel_->contentsRect().right() + 1 - link->x());
    // Sizing comes last because it depends on the text and respects the maximum width. In a panel
    // 281 wide with margins of 10, right() is 270, so a link at x = 10 may be at most 270 + 1 - 10
    // = 261 wide.
    link->adjustSize();
    link->show();
  }
}

LinkLabel* ResponsePresentation::createLink(const QString& Name, int index) {
  auto* link = new LinkLabel(linkPanel_);
  link->setObjectName(Name);
  link->setFont(linkLabelFont());
  // Link 0 sits at y = 90 and link 6 at 90 + 35 * 6 = 300.
  link->move(kLinkLeft, kFirstLinkTop + kLinkSpacing * index);
  link->adjustSize();
  // The links outlive this builder, so they keep their own copies of the handlers.
  QObject::connect(link, &LinkLabel::LinkClicked, link,
                   [openUrl = openUrl_](const QString& address) {
                     // Strict mode makes a malformed address invalid instead of repairing it, and
                     // white space around the address is removed first. A click on an address that
                     // fails the test below does nothing.
                     const QUrl url(address.trimmed(), QUrl::StrictMode);
                     if (isWebAddress(url) && openUrl) openUrl(url);
                   });
  QObject::connect(link, &LinkLabel::MouseHover, link, [hover = mouseHover_, link] {
    if (hover) hover(link);
  });
  QObject::connect(link, &LinkLabel::MouseLeave, link, [leave = mouseLeave_, link] {
    if (leave) leave(link);
  });
  return link;
}

QList<QWidget*> ResponsePresentation::AddDetailOfDevices(const TavloCompatibility& reader,
                                                         const QString& nameOfCategoryTag,
                                                         const QString& nameOfChildTag) {
  QList<QWidget*> added;
  // A sub-category without devices keeps this starting value and shows as Compatible.
  eTavloCompatible verdict = eTavloCompatible::Compatible;
  for (Device device : reader.GetDevices(nameOfCategoryTag, nameOfChildTag)) {
    if (!device.Note().isEmpty()) {
      auto* noteRow = new toolStripStatusDetail(rowPanel_);
      noteRow->SetStatusMode(eTavloCompatible::Information);
      // Setting the note again puts two more spaces in front of it.
      device.SetNote(doubleAmpersands(device.Note()));
      noteRow->SetDetailText(device.Note());
      dockToTop(noteRow);
      added.append(noteRow);
    }

    auto* deviceRow = new toolStripStatusDetail(rowPanel_);
    const eTavloCompatible code =
        TavloCompatibility::InterpretCompatibleStatus(device.CompatibleStatusCode);
    // The verdict can only get worse: NotCompatible is final, and Undetermined replaces nothing
    // but Compatible. Codes "yes", "maybe", "no", "yes" give Compatible, Undetermined,
    // NotCompatible, NotCompatible.
    if (code == eTavloCompatible::NotCompatible) {
      verdict = eTavloCompatible::NotCompatible;
    } else if (code == eTavloCompatible::Undetermined && verdict == eTavloCompatible::Compatible) {
      verdict = eTavloCompatible::Undetermined;
    }
    deviceRow->SetStatusMode(code, device.CompatibleStatusText);
    deviceRow->SetDetailText(doubleAmpersands(deviceRowText(device)));
    dockToTop(deviceRow);
    added.append(deviceRow);
  }

  auto* subCategoryRow = new toolStripStatusSubCategory(rowPanel_);
  subCategoryRow->SetStatusMode(verdict);
  // The joined tag, such as "Display/Monitor", is a path, so the name comes from that child and
  // not from an element of the same name elsewhere.
  subCategoryRow->SetSubCategoryText(
      reader.GetCategoryDisplayText(nameOfCategoryTag + "/" + nameOfChildTag));
  dockToTop(subCategoryRow);
  added.append(subCategoryRow);
  return added;
}

toolStripStatusSummary* ResponsePresentation::AddSummary(const TavloCompatibility& reader,
                                                         const QString& nameOfCategoryTag) {
  auto* summary = new toolStripStatusSummary(rowPanel_);
  QString wording;
  const eTavloCompatible code = reader.GetCompatibility(nameOfCategoryTag, wording);
  summary->SetStatusMode(code, wording);
  summary->SetCategoryText(doubleAmpersands(reader.GetCategoryDisplayText(nameOfCategoryTag)));
  dockToTop(summary);
  return summary;
}

void ResponsePresentation::AddDetailControlsToSummaryControlShowHideList(
    toolStripStatusSummary* summaryControl, const QList<QWidget*>& detailControls) {
  for (QWidget* control : detailControls) summaryControl->AddShowHideControl(control);
}

void ResponsePresentation::AddOverallStatus(const TavloCompatibility& reader) {
  auto* overall = new toolStripStatusOverall(rowPanel_);
  QString wording;
  overall->SetStatusMode(reader.GetOverallCompatibility(wording), wording);
  overall->setObjectName(kOverallName);
  // Headed by the response's own overall name, with its note to say why.
  overall->SetOverallText(doubleAmpersands(reader.GetCategoryDisplayText(kOverallTag)));
  overall->SetToolTipText(reader.GetTagNote(kOverallTag));
  dockToTop(overall);
}
