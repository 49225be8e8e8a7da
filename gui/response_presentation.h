#pragma once

#include <QList>
#include <QString>
#include <functional>

class LinkLabel;
class QVBoxLayout;
class QWidget;
class QUrl;
class TavloCompatibility;
class toolStripStatusSummary;

// Builds the response view: up to seven web links at fixed places in the link panel, and the
// verdict rows in the row panel. The row panel must not have a layout yet; it gets a vertical
// one in which every row docks to the top edge, above the rows added before it. So the panel
// reads from the top: the overall row, then the categories from the last built (CPU) to the
// first (Other), each summary row followed by its sub-categories from the last to the first,
// each sub-category row by its devices from the last to the first, and each device row by its
// note row. The overall row is headed by the response's overall display name, with its note as
// tooltip. Only the overall and summary rows are visible until a category is opened. The links
// and rows keep working after the builder itself is gone.
class ResponsePresentation {
 public:
  // Opens a web address in the user's default browser; only ever given http and https ones.
  using UrlOpener = std::function<void(const QUrl&)>;
  // Called with a link when the mouse rests on it or leaves it.
  using LinkHighlighter = std::function<void(LinkLabel*)>;

  ResponsePresentation(QWidget* linkPanel, QWidget* rowPanel, UrlOpener openUrl,
                       LinkHighlighter mouseHover = {}, LinkHighlighter mouseLeave = {});

  // Adds the links and all rows of `reader`.
  void BuildResponseView(const TavloCompatibility& reader);

  // The steps of BuildResponseView.
  void AddLinksFromResponse(const TavloCompatibility& reader);
  LinkLabel* createLink(const QString& Name, int index);
  // Note, device and sub-category rows of one sub-category, in the order they were added.
  QList<QWidget*> AddDetailOfDevices(const TavloCompatibility& reader,
                                     const QString& nameOfCategoryTag,
                                     const QString& nameOfChildTag);
  toolStripStatusSummary* AddSummary(const TavloCompatibility& reader,
                                     const QString& nameOfCategoryTag);
  void AddDetailControlsToSummaryControlShowHideList(toolStripStatusSummary* summaryControl,
                                                     const QList<QWidget*>& detailControls);
  void AddOverallStatus(const TavloCompatibility& reader);

  // The rows built so far, as they read from the top of the panel.
  QList<QWidget*> RowsFromTheTop() const;

 private:
  void dockToTop(QWidget* row);

  QWidget* linkPanel_;
  QWidget* rowPanel_;
  QVBoxLayout* rowLayout_;
  UrlOpener openUrl_;
  LinkHighlighter mouseHover_;
  LinkHighlighter mouseLeave_;
};
