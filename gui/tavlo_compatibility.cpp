/*
 * Loads an XML response into a document tree once, in the constructor, and answers every later
 * question by walking that tree again. Tags are split into path steps, the walk compares each
 * element and its parents with those steps, and small readers copy the matching elements into
 * plain values. Queries don't fail: a missing element gives a default. Loading does, with one
 * exception type for a file that can't be read and another for content that can't be parsed or is
 * nested too deep.
 */
#include "gui/tavlo_compatibility.h"

#include <QByteArray>
#include <QDomElement>
#include <QFile>
#include <QStringList>
#include <QXmlStreamReader>

#include "gui/compatibility_response_error.h"
#include "platform/xml_nesting.h"

namespace {

// Relative, so it is looked up in the current directory of the process.
const QString kDefaultResponseFile = "./response.xml";
const QString kNoFileGiven = "NA";
const QString kLoadFailure = "Unable to load compatibility response. ";
const QString kXmlFormatFailure = "XML format error on load of compatibility response. ";
const QString kDefaultDisplayText = "Category";
const QString kNoServerVersion = "0.0.0";

// Elements in a namespace never match: names are compared as plain, unqualified names.
bool hasName(const QDomElement& element, const QString& name) {
  // localName() is filled only when the document was parsed with namespace processing, which the
  // constructor switches on. Without it no element would match.
  return element.namespaceURI().isEmpty() && element.localName() == name;
}

// Whether `element` is the last step of `steps` and its parents, nearest first, are the
// steps before it.
bool endsPath(QDomElement element, const QStringList& steps) {
  // For the steps Display, Monitor, Device, the element itself must be a Device, its parent a
  // Monitor and its grandparent a Display. Ancestors above the first step aren't looked at, so a
  // path may start at any depth.
  for (qsizetype step = steps.size() - 1; step >= 0; --step) {
    // The root's parent is the document, which converts to a null element, so a path longer than
    // the ancestry ends here as no match.
    if (element.isNull() || !hasName(element, steps[step])) return false;
    element = element.parentNode().toElement();
  }
  return true;
}

// Every element anywhere in `document` that ends the path `steps`, in document order; stops
// after the first when `firstOnly`.
QList<QDomElement> selectElements(const QDomDocument& document, const QStringList& steps,
                                  bool firstOnly = false) {
  QList<QDomElement> found;
  QDomElement element = document.documentElement();
  while (!element.isNull()) {
    if (endsPath(element, steps)) {
      found.append(element);
      if (firstOnly) break;
    }
    QDomElement next = element.firstChildElement();
    // Without a child, the walk takes the next sibling, or climbs until an ancestor has one. In a
    // root with children b and c it goes root, b, c, then climbs to the root, finds no sibling and
    // ends with both elements null. Being a loop, it uses no call stack for depth.
    while (next.isNull() && !element.isNull()) {
      next = element.nextSiblingElement();
      if (next.isNull()) element = element.parentNode().toElement();
    }
    element = next;
  }
  return found;
}

QDomElement selectFirst(const QDomDocument& document, const QStringList& steps) {
  const QList<QDomElement> found = selectElements(document, steps, true);
  return found.isEmpty() ? QDomElement() : found.first();
}

QStringList pathTo(const QString& tag, const QString& childName) {
  // "Display/Monitor" with "DisplayName" gives the steps Display, Monitor, DisplayName.
  return tag.split('/') << childName;
}

eTavloCompatible categoryVerdict(const QDomDocument& document, const QString& tag,
                                 QString& actualText) {
  // Cleared first, so a caller that reuses its string never sees the wording of an earlier query.
  actualText.clear();
  const QDomElement verdict = selectFirst(document, pathTo(tag, "TavloCompatibility"));
  if (verdict.isNull()) return eTavloCompatible::Compatible;
  actualText = verdict.text();
  // A missing status attribute reads as the empty text, which is undetermined.
  return TavloCompatibility::InterpretCompatibleStatus(verdict.attribute("status").toLower());
}

Device readDevice(const QDomElement& element, const QString& classOfDevice) {
  Device device;
  device.ClassOfDevice = classOfDevice;
  // Only direct children are read, in any order. When Description, Caption, Type or the verdict is
  // repeated, the last one wins, unlike the document queries, which take the first.
  for (QDomElement child = element.firstChildElement(); !child.isNull();
       child = child.nextSiblingElement()) {
    if (!child.namespaceURI().isEmpty()) continue;
    const QString name = child.localName();
    if (name == "Description") {
      device.Description = child.text();
    } else if (name == "Caption") {
      device.Caption = child.text();
    } else if (name == "Note") {
      device.SetNote(child.text());
    } else if (name == "TavloCompatibility") {
      device.CompatibleStatusText = child.text();
      // The raw status is stored here. AddDetailOfDevices interprets it when it builds the rows.
      device.CompatibleStatusCode = child.attribute("status");
    } else if (name == "Type") {
      device.TypeWithinClassOfDevice = child.text();
    }
  }
  return device;
}

URLLinkInfo readLink(const QDomElement& element) {
  URLLinkInfo link;
  for (QDomElement child = element.firstChildElement(); !child.isNull();
       child = child.nextSiblingElement()) {
    if (hasName(child, "Url")) {
      link.Url = child.text();
    } else if (hasName(child, "Text")) {
      link.DisplayText = child.text();
    }
  }
  return link;
}

// Whether `content` nests its elements deeper than the document model is given, with the
// reason and the place of the first element too deep. Building the model takes time that grows
// with the square of the depth: a response nested a hundred thousand levels deep would hold
// the window for minutes. Any other fault is left to the model, which words it.
bool nestedTooDeep(const QByteArray& content, QString& reason, int& line, int& column) {
  QXmlStreamReader reader(content);
  std::size_t depth = 0;
  while (!reader.atEnd()) {
    const QXmlStreamReader::TokenType token = reader.readNext();
    if (token == QXmlStreamReader::EndElement) --depth;
    // The depth is raised only for start tags, because the second test isn't evaluated for other
    // tokens. An element exactly at the limit passes and the next level down is reported. An empty
    // element gives a start and an end token, so siblings don't add up.
    if (token != QXmlStreamReader::StartElement || ++depth <= kDeepestXmlNesting) continue;
    reason = QString("Elements nested deeper than %1 levels.").arg(kDeepestXmlNesting);
    line = static_cast<int>(reader.lineNumber());
    column = static_cast<int>(reader.columnNumber());
    return true;
  }
  // Also reached on malformed content, since a parse error ends the loop. setContent then meets
  // the same error and reports it.
  return false;
}

}  // namespace

TavloCompatibility::TavloCompatibility(const QString& responseLocation) {
  const QString path = responseLocation == kNoFileGiven ? kDefaultResponseFile : responseLocation;
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    const QString inner = QString("Could not open file '%1': %2").arg(path, file.errorString());
    throw CompatibilityResponseError((kLoadFailure + inner).toStdString(), inner.toStdString());
  }
  const QByteArray content = file.readAll();
  // readAll() returns whatever it got before a failure, so the error state is the only sign that
  // the content is cut short.
  if (file.error() != QFileDevice::NoError) {
    const QString inner = QString("Could not read file '%1': %2").arg(path, file.errorString());
    throw CompatibilityResponseError((kLoadFailure + inner).toStdString(), inner.toStdString());
  }

  QString parserMessage;
  int line = 0;
  int column = 0;
  // The depth check must come first: setContent runs only when it passes. Both fill the same
  // message, line and column, so one throw serves either failure.
  if (nestedTooDeep(content, parserMessage, line, column) ||
      !compatibilityResponse_.setContent(content, true, &parserMessage, &line, &column)) {
    const QString inner =
        QString("%1 Line %2, position %3.").arg(parserMessage).arg(line).arg(column);
    throw CompatibilityResponseXmlFormatError((kXmlFormatFailure + inner).toStdString(),
                                              inner.toStdString(), line, column);
  }
}

eTavloCompatible TavloCompatibility::GetOverallCompatibility(QString& actualText) const {
  return categoryVerdict(compatibilityResponse_, "Overall", actualText);
}

eTavloCompatible TavloCompatibility::GetCompatibility(const QString& nameOfParentTag,
                                                      QString& actualText) const {
  return categoryVerdict(compatibilityResponse_, nameOfParentTag, actualText);
}

QString TavloCompatibility::GetCategoryDisplayText(const QString& categoryTag) const {
  const QDomElement name = selectFirst(compatibilityResponse_, pathTo(categoryTag, "DisplayName"));
  // The default stands in for a missing element only. A DisplayName that is present but empty
  // gives an empty text.
  return name.isNull() ? kDefaultDisplayText : name.text();
}

QString TavloCompatibility::GetTagNote(const QString& nameOfParentTag) const {
  // A null element has empty text, so no test for a missing note is needed.
  return selectFirst(compatibilityResponse_, pathTo(nameOfParentTag, "Note")).text();
}

QList<Device> TavloCompatibility::GetDevices(const QString& nameOfParentTag,
                                             const QString& nameOfChildTag) const {
  QList<Device> devices;
  const QStringList path = pathTo(nameOfParentTag, nameOfChildTag) << "Device";
  // Repeated parent or child elements all contribute their devices to the one list.
  for (const QDomElement& element : selectElements(compatibilityResponse_, path)) {
    devices.append(readDevice(element, nameOfParentTag));
  }
  return devices;
}

QList<URLLinkInfo> TavloCompatibility::GetLinks() const {
  QList<URLLinkInfo> links;
  for (const QDomElement& element : selectElements(compatibilityResponse_, {"Links", "Link"})) {
    links.append(readLink(element));
  }
  return links;
}

QString TavloCompatibility::GetCompatiblityServerVersion() const {
  const QDomElement root = compatibilityResponse_.documentElement();
  if (!hasName(root, "TavloReadyReport")) return kNoServerVersion;
  // A missing attribute reads as empty, which is the same as no version.
  const QString version = root.attribute("version").toLower();
  // The "0.0.0" fallback has major number 0, so a response without a version doesn't trigger the
  // upgrade message for a client at 0 or above.
  return version.isEmpty() ? kNoServerVersion : version;
}

eTavloCompatible TavloCompatibility::InterpretCompatibleStatus(const QString& status) {
  // The comparison is case exact, which is why categoryVerdict lower-cases the attribute before
  // calling this.
  if (status == "yes" || status == "next") return eTavloCompatible::Compatible;
  if (status == "no") return eTavloCompatible::NotCompatible;
  return eTavloCompatible::Undetermined;
}
