#include "service/response_document.h"

#include <string_view>
#include <utility>

namespace {

constexpr std::string_view kDeclaration = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n";
constexpr std::size_t kIndent = 2;

using Attributes = std::initializer_list<std::pair<std::string_view, std::string_view>>;

// Writes the document straight into one string, laid out as the property tree's writer lays it
// out (two spaces a level, "<a/>" for an element with nothing in it), at a fraction of the cost
// of building a tree for it.
class ResponseWriter {
 public:
  ResponseWriter() { text_ += kDeclaration; }

  // An element holding `content` and no elements.
  void element(std::string_view name, std::string_view content, Attributes attributes = {}) {
    startTag(name, attributes);
    if (content.empty()) {
      text_ += "/>\n";
      return;
    }
    text_ += '>';
    appendEscaped(content);
    text_ += "</";
    text_ += name;
    text_ += ">\n";
  }
  // Opens an element holding elements, which `close` ends.
  void open(std::string_view name, Attributes attributes = {}) {
    startTag(name, attributes);
    text_ += ">\n";
    ++depth_;
  }
  void close(std::string_view name) {
    --depth_;
    text_.append(depth_ * kIndent, ' ');
    text_ += "</";
    text_ += name;
    text_ += ">\n";
  }
  std::string take() { return std::move(text_); }

 private:
  void startTag(std::string_view name, Attributes attributes) {
    text_.append(depth_ * kIndent, ' ');
    text_ += '<';
    text_ += name;
    for (const auto& [attribute, value] : attributes) {
      text_ += ' ';
      text_ += attribute;
      text_ += "=\"";
      appendEscaped(value);
      text_ += '"';
    }
  }
  // A text of spaces only starts with a reference, so that a reader keeps it.
  void appendEscaped(std::string_view content) {
    if (!content.empty() && content.find_first_not_of(' ') == std::string_view::npos) {
      text_ += "&#32;";
      text_.append(content.size() - 1, ' ');
      return;
    }
    for (const char c : content) {
      switch (c) {
        case '<':
          text_ += "&lt;";
          break;
        case '>':
          text_ += "&gt;";
          break;
        case '&':
          text_ += "&amp;";
          break;
        case '"':
          text_ += "&quot;";
          break;
        case '\'':
          text_ += "&apos;";
          break;
        default:
          text_ += c;
      }
    }
  }

  std::string text_;
  std::size_t depth_ = 0;
};

// The verdict, in `wording` where the rules word it their own way, else in its usual text.
void compatibility(ResponseWriter& out, Verdict verdict, const std::string& wording = "") {
  out.element("TavloCompatibility", wording.empty() ? verdictText(verdict) : wording,
              {{"status", statusWord(verdict)}});
}

void device(ResponseWriter& out, const DeviceVerdict& device) {
  out.open("Device");
  out.element("Description", device.description);
  out.element("Caption", device.caption);
  compatibility(out, device.verdict);
  out.element("Note", device.note);
  out.element("Type", device.type);
  out.close("Device");
}

void category(ResponseWriter& out, const CategoryVerdict& category) {
  out.open(category.tag);
  compatibility(out, category.verdict, category.wording);
  out.element("DisplayName", category.displayName);
  for (const auto& sub : category.subCategories) {
    out.open(sub.tag);
    out.element("DisplayName", sub.displayName);
    for (const auto& each : sub.devices) device(out, each);
    out.close(sub.tag);
  }
  out.close(category.tag);
}

}  // namespace

std::string writeResponseDocument(const CompatibilityAssessment& assessment,
                                  const std::string& serverVersion) {
  ResponseWriter out;
  out.open("TavloReadyReport", {{"version", serverVersion}});
  out.open("Overall");
  compatibility(out, assessment.overall);
  out.element("DisplayName", "Overall compatibility");
  // The note is what the window and the console text show of the overall verdict; the Rules
  // element says the same for programs.
  const RulesIdentity& rules = assessment.rules;
  out.element("Note", assessment.overallNote + " Judged by " + rules.name + " " + rules.version +
                          " of " + rules.date + ".");
  out.close("Overall");
  out.element("Rules", rules.name, {{"version", rules.version}, {"date", rules.date}});
  for (const auto& each : assessment.categories) category(out, each);
  if (assessment.links.empty()) {
    out.element("Links", "");
  } else {
    out.open("Links");
    for (const RulesLink& link : assessment.links) {
      out.open("Link");
      out.element("Url", link.url);
      out.element("Text", link.text);
      out.close("Link");
    }
    out.close("Links");
  }
  out.close("TavloReadyReport");
  return out.take();
}
