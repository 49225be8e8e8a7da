#pragma once

#include <QDomDocument>
#include <QList>
#include <QString>

#include "gui/controls/tavlo_compatible.h"
#include "gui/device.h"
#include "gui/url_link_info.h"

// Read-only view of a compatibility response. Every query searches the whole document for
// elements by name (no namespace, case exact), takes the first match in document order and
// falls back to a default when nothing matches. A tag may be a path such as "Display/Monitor".
class TavloCompatibility {
 public:
  // Loads the response at `responseLocation`; "NA" stands for "./response.xml".
  // Throws CompatibilityResponseXmlFormatError when the file is not well-formed XML and
  // CompatibilityResponseError when it cannot be read at all.
  explicit TavloCompatibility(const QString& responseLocation);

  // Verdict of the first TavloCompatibility child of an Overall element; Compatible with an
  // empty `actualText` when there is none.
  eTavloCompatible GetOverallCompatibility(QString& actualText) const;
  // The same for the first TavloCompatibility child of a `nameOfParentTag` element.
  eTavloCompatible GetCompatibility(const QString& nameOfParentTag, QString& actualText) const;
  // Text of the first DisplayName child of `categoryTag`, else "Category".
  QString GetCategoryDisplayText(const QString& categoryTag) const;
  // Text of the first Note child of `nameOfParentTag`, else empty.
  QString GetTagNote(const QString& nameOfParentTag) const;
  // Devices under a `nameOfChildTag` child of a `nameOfParentTag` element, in document order.
  QList<Device> GetDevices(const QString& nameOfParentTag, const QString& nameOfChildTag) const;
  // Links of every Links element, in document order.
  QList<URLLinkInfo> GetLinks() const;
  // Lower-cased version attribute of the TavloReadyReport root, else "0.0.0".
  QString GetCompatiblityServerVersion() const;

  // "yes" and "next" are Compatible, "no" NotCompatible, anything else Undetermined.
  static eTavloCompatible InterpretCompatibleStatus(const QString& status);

 private:
  QDomDocument compatibilityResponse_;
};
