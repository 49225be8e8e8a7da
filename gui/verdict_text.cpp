#include "gui/verdict_text.h"

#include <QList>
#include <QStringList>
#include <iterator>

#include "gui/response_outline.h"
#include "gui/tavlo_compatibility.h"
#include "gui/tavlo_version.h"

namespace {

constexpr qsizetype kLineWidth = 80;
// Every marker is padded to the width of the widest, "[next]", and a blank.
constexpr qsizetype kMarkerWidth = 7;
const QString kIndent = QStringLiteral("  ");
const QString kDevicesHeading = QStringLiteral("Devices not plainly compatible:");
const QString kLinksHeading = QStringLiteral("Links:");
const QString kPlainlyCompatible = QStringLiteral("yes");
const QString kCompatibleNext = QStringLiteral("next");

struct Marker {
  QString text;
  const char* colour;  // the terminal's colour sequence; null for none
};

const char* const kGreen = "\x1b[32m";
const char* const kRed = "\x1b[31m";
const char* const kYellow = "\x1b[33m";
const char* const kColourEnd = "\x1b[0m";

Marker verdictMarker(eTavloCompatible code) {
  switch (code) {
    case eTavloCompatible::Compatible:
      return {QStringLiteral("[yes]"), kGreen};
    case eTavloCompatible::NotCompatible:
      return {QStringLiteral("[no]"), kRed};
    case eTavloCompatible::Undetermined:
      return {QStringLiteral("[?]"), kYellow};
    case eTavloCompatible::Information:
      break;
  }
  return {QStringLiteral("[i]"), nullptr};
}

// A device is judged on its status as written, so "next" is told apart from "yes" here, where
// the window shows both as compatible.
Marker deviceMarker(const Device& device) {
  if (device.CompatibleStatusCode == kCompatibleNext) return {QStringLiteral("[next]"), kGreen};
  return verdictMarker(TavloCompatibility::InterpretCompatibleStatus(device.CompatibleStatusCode));
}

// Line breaks and other control characters would break the layout or drive the terminal, so
// they part words as a blank does.
bool partsWords(QChar character) {
  return character == u' ' || character.category() == QChar::Other_Control ||
         character.category() == QChar::Separator_Line ||
         character.category() == QChar::Separator_Paragraph;
}

QStringList wordsOf(const QString& text) {
  QStringList words;
  QString word;
  for (const QChar character : text) {
    if (!partsWords(character)) {
      word += character;
    } else if (!word.isEmpty()) {
      words.append(word);
      word.clear();
    }
  }
  if (!word.isEmpty()) words.append(word);
  return words;
}

// Whether `text` shows nothing at all.
bool isBlank(const QString& text) { return wordsOf(text).isEmpty(); }

// A row's own text and its verdict wording, either of which may be blank.
QString withWording(const QString& text, const QString& wording) {
  if (isBlank(text)) return wording;
  if (isBlank(wording)) return text;
  return text + QStringLiteral(": ") + wording;
}

class VerdictWriter {
 public:
  explicit VerdictWriter(bool colour) : colour_(colour) {}

  // A verdict line: `indent`, the marker, then `text`, folded under its own first word.
  void item(const QString& indent, const Marker& marker, const QString& text) {
    QString shown = marker.text;
    if (colour_ && marker.colour) shown = marker.colour + shown + kColourEnd;
    shown += QString(kMarkerWidth - marker.text.size(), u' ');
    fold(indent + shown, indent.size() + kMarkerWidth, QString(indent.size() + kMarkerWidth, u' '),
         text);
  }

  // A note below the verdict line it belongs to; nothing when it is empty.
  void note(const QString& indent, const QString& text) {
    if (!isBlank(text)) item(indent, verdictMarker(eTavloCompatible::Information), text);
  }

  // A line without a marker, folded two columns further in; nothing when `text` is blank.
  void line(const QString& indent, const QString& text) {
    if (!isBlank(text)) fold(indent, indent.size(), indent + kIndent, text);
  }

  // Text folded at the left edge.
  void paragraph(const QString& text) { fold({}, 0, {}, text); }

  void blank() { text_ += u'\n'; }

  const QString& text() const { return text_; }

 private:
  // Writes `text` after `prefix` (which takes `prefixWidth` columns on screen) and folds it
  // before a word that would pass the last column, going on after `continuation`. A word longer
  // than a whole line keeps its own line.
  void fold(const QString& prefix, qsizetype prefixWidth, const QString& continuation,
            const QString& text) {
    QString line = prefix;
    qsizetype width = prefixWidth;
    bool lineHasWords = false;
    for (const QString& word : wordsOf(text)) {
      if (lineHasWords && width + 1 + word.size() > kLineWidth) {
        text_ += line + u'\n';
        line = continuation;
        width = continuation.size();
        lineHasWords = false;
      }
      if (lineHasWords) {
        line += u' ';
        ++width;
      }
      line += word;
      width += word.size();
      lineHasWords = true;
    }
    // A marker without text keeps no padding after it.
    while (line.endsWith(u' ')) line.chop(1);
    text_ += line + u'\n';
  }

  bool colour_;
  QString text_;
};

// A sequence read from its last element to its first. (The standard library's reversed view does
// not compile with the clang of the fuzzing build.)
template <typename Sequence>
struct Reversed {
  const Sequence& sequence;
  auto begin() const { return std::rbegin(sequence); }
  auto end() const { return std::rend(sequence); }
};
template <typename Sequence>
Reversed<Sequence> reversed(const Sequence& sequence) {
  return {sequence};
}

// The devices of one sub-category that are not plainly compatible, as the window lists them
// from the top: the last in the response first.
QList<Device> devicesToShow(const TavloCompatibility& reader, const QString& category,
                            const QString& subCategory) {
  QList<Device> shown;
  const QList<Device> devices = reader.GetDevices(category, subCategory);
  for (const Device& device : reversed(devices)) {
    if (device.CompatibleStatusCode != kPlainlyCompatible) shown.append(device);
  }
  return shown;
}

void writeCategories(const TavloCompatibility& reader, VerdictWriter& out) {
  for (const HardwareCategory& category : reversed(kHardwareCategories)) {
    QString wording;
    const eTavloCompatible code = reader.GetCompatibility(category.name, wording);
    out.item({}, verdictMarker(code),
             withWording(reader.GetCategoryDisplayText(category.name), wording));
  }
}

void writeDevices(const TavloCompatibility& reader, VerdictWriter& out) {
  bool headed = false;
  for (const HardwareCategory& category : reversed(kHardwareCategories)) {
    const QString categoryText = reader.GetCategoryDisplayText(category.name);
    for (const char* subCategory : reversed(category.subCategories)) {
      const QString path = QString(category.name) + u'/' + subCategory;
      const QList<Device> devices = devicesToShow(reader, category.name, subCategory);
      if (devices.isEmpty()) continue;
      if (!headed) {
        out.blank();
        out.line({}, kDevicesHeading);
        headed = true;
      }
      out.line(kIndent, categoryText + QStringLiteral(" / ") + reader.GetCategoryDisplayText(path));
      for (const Device& device : devices) {
        out.item(kIndent + kIndent, deviceMarker(device),
                 withWording(deviceRowText(device), device.CompatibleStatusText));
        out.note(kIndent + kIndent, device.Note());
      }
    }
  }
}

void writeLinks(const TavloCompatibility& reader, VerdictWriter& out) {
  const QList<URLLinkInfo> links = linksShown(reader);
  if (links.isEmpty()) return;
  out.blank();
  out.line({}, kLinksHeading);
  for (const URLLinkInfo& link : links) out.line(kIndent, withWording(link.DisplayText, link.Url));
}

}  // namespace

QString verdictText(const TavloCompatibility& reader, const QString& clientVersion, bool colour) {
  VerdictWriter out(colour);
  if (NeedNewTavloVersion(reader.GetCompatiblityServerVersion(), clientVersion)) {
    out.paragraph(QString::fromLatin1(kUpgradeMessage));
    return out.text();
  }
  QString wording;
  const eTavloCompatible overall = reader.GetOverallCompatibility(wording);
  out.item({}, verdictMarker(overall),
           withWording(reader.GetCategoryDisplayText(kOverallTag), wording));
  out.note({}, reader.GetTagNote(kOverallTag));
  out.blank();
  writeCategories(reader, out);
  writeDevices(reader, out);
  writeLinks(reader, out);
  return out.text();
}
