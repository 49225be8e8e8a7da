#include "service/fleet/page_layout.h"

#include "service/fleet/text_escaping.h"
#include "service/verdict.h"

// Inside the pages' Content-Security-Policy: a sheet of the service's own, no script anywhere.
const char* const kFleetStyleSheet =
    "body{font:14px/1.4 'DejaVu Sans',Verdana,sans-serif;margin:14px 20px;color:#1f2933;"
    "background:#f4f5f7}\n"
    "h1{font-size:20px;margin:0 0 10px}h2{font-size:16px;margin:18px 0 6px}\n"
    "a{color:#1456b8;text-decoration:none}a:hover{text-decoration:underline}\n"
    "table{border-collapse:collapse;background:#fff}\n"
    "td,th{border:1px solid #d3d8e0;padding:3px 6px;text-align:left;vertical-align:top}\n"
    "th{background:#e8ebf0;font-weight:600}\n"
    ".yes{background:#d8f0d8}.next{background:#eef6c8}.unknown{background:#f8ecc0}"
    ".no{background:#f6d0d0}\n"
    "nav.top{margin-bottom:8px;font-size:13px}nav.top a{margin-right:14px}\n"
    ".counts{display:flex;flex-wrap:wrap;gap:8px;margin:0 0 10px}\n"
    ".counts a{display:block;border:1px solid #c9ced6;border-radius:4px;padding:4px 10px;"
    "color:#1f2933;background:#fff}.counts a b{font-size:16px;margin-left:6px}\n"
    ".counts a.yes{background:#d8f0d8}.counts a.next{background:#eef6c8}"
    ".counts a.unknown{background:#f8ecc0}.counts a.no{background:#f6d0d0}\n"
    ".counts a.chosen{outline:2px solid #1456b8}\n"
    "table.blocks{font-size:13px;margin-bottom:12px}table.blocks td.n{text-align:right}\n"
    ".tools{display:flex;align-items:center;gap:16px;margin:8px 0;font-size:13px}\n"
    ".tools form{display:flex;gap:6px}.tools input[type=search]{width:260px;padding:3px 6px}\n"
    ".paging a,.paging span{margin-right:10px}\n"
    "table.fleet{table-layout:fixed;width:100%;font-size:13px}\n"
    "col.host{width:10.5%}col.serial{width:8.5%}col.uuid{width:7%}col.account{width:9.5%}"
    "col.received{width:10.5%}col.overall{width:9.5%}col.cpu,col.memory,col.display,col.network,"
    "col.other{width:8.9%}\n"
    "table.fleet td,table.fleet th{white-space:nowrap;overflow:hidden;text-overflow:ellipsis}\n"
    "table.fleet th a{color:#1f2933;display:block}table.fleet th.sorted a{color:#1456b8}\n"
    "table.fleet td.yes,table.fleet td.next,table.fleet td.unknown,table.fleet td.no"
    "{font-size:12px}\n"
    "table.fleet td.id{font-family:'DejaVu Sans Mono',monospace;font-size:12px}\n"
    "table.fleet tr:hover td{filter:brightness(.96)}\n"
    ".tag{font-size:11px;border-radius:3px;padding:0 4px;margin-left:6px;background:#dde3ec;"
    "color:#3e4c59}\n"
    "table.identity th{width:150px}\n"
    ".actions{margin:12px 0;display:flex;gap:10px}\n"
    ".actions a,button{font:inherit;font-size:13px;border:1px solid #9aa5b1;border-radius:4px;"
    "padding:3px 10px;background:#fff;color:#1f2933;cursor:pointer}\n"
    "button.danger,.actions a.danger{border-color:#b83232;color:#b83232}\n"
    ".confirm{background:#fff;border:1px solid #c9ced6;border-radius:4px;padding:10px 16px;"
    "max-width:640px}\n"
    "form.compare{margin:8px 0;font-size:13px}\n";

std::string pageHead(const std::string& title) {
  return "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\"><title>" +
         htmlEscaped(title) +
         "</title><link rel=\"stylesheet\" href=\"/fleet.css\"></head><body>\n"
         "<nav class=\"top\"><a href=\"/\">Fleet</a><a href=\"/?stale=1\">Stale</a>"
         "<a href=\"/?retired=1\">Retired</a></nav>\n<h1>" +
         htmlEscaped(title) + "</h1>\n";
}

std::string pageEnd() { return "</body></html>\n"; }

std::string cell(const std::string& text) { return "<td>" + htmlEscaped(text) + "</td>"; }

std::string verdictWording(const std::string& word) {
  const auto verdict = verdictOfStatusWord(word);
  return verdict ? verdictText(*verdict) : word;
}

std::string verdictCell(const std::string& word) {
  const std::string wording = htmlEscaped(verdictWording(word));
  // The longest wording may not fit a narrow column; it is there in full on pointing at it.
  const std::string title = word == "next" ? " title=\"" + wording + "\"" : "";
  return "<td class=\"" + htmlEscaped(word) + "\"" + title + ">" + wording + "</td>";
}

std::string withThousands(std::size_t count) {
  std::string digits = std::to_string(count);
  for (auto at = static_cast<long>(digits.size()) - 3; at > 0; at -= 3) digits.insert(at, ",");
  return digits;
}

std::string shortTime(const std::string& utc) {
  if (utc.size() != 20 || utc[10] != 'T' || utc[19] != 'Z') return utc;
  return utc.substr(0, 10) + " " + utc.substr(11, 5);
}
