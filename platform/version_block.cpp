#include "platform/version_block.h"

#include <cstring>

namespace platform {

namespace {

constexpr std::uint16_t kBinary = 0;
constexpr std::uint16_t kText = 1;

struct Node {
  std::string key;
  std::string value;            // bytes as stored
  std::uint16_t valueLength{};  // bytes for binary, characters for text
  std::uint16_t type = kBinary;
  std::vector<Node> children;
};

std::string utf16(const std::string& ascii) {
  std::string bytes;
  for (const char c : ascii) {
    bytes += c;
    bytes += '\0';
  }
  return bytes + std::string(2, '\0');
}

void putWord(std::string& bytes, std::size_t at, std::uint16_t word) {
  bytes[at] = static_cast<char>(word & 0xFF);
  bytes[at + 1] = static_cast<char>(word >> 8);
}

void align(std::string& bytes) { bytes.resize((bytes.size() + 3) & ~std::size_t{3}, '\0'); }

// Nodes are aligned relative to the block's start, which is where the serialisation begins.
void serialise(const Node& node, std::string& out) {
  align(out);
  const std::size_t start = out.size();
  out.append(6, '\0');
  out += utf16(node.key);
  align(out);
  out += node.value;
  for (const Node& child : node.children) serialise(child, out);
  putWord(out, start, static_cast<std::uint16_t>(out.size() - start));
  putWord(out, start + 2, node.valueLength);
  putWord(out, start + 4, node.type);
}

Node textNode(const std::string& key, const std::string& value) {
  return {key, utf16(value), static_cast<std::uint16_t>(value.size() + 1), kText, {}};
}

std::uint16_t wordAt(const unsigned char* bytes) {
  return static_cast<std::uint16_t>(bytes[0] | (bytes[1] << 8));
}

bool sameKey(const unsigned char* key, std::size_t room, std::u16string_view wanted,
             std::size_t& keyBytes) {
  std::size_t i = 0;
  for (;; ++i) {
    if (2 * i + 1 >= room) return false;
    const char16_t c = wordAt(key + 2 * i);
    if (c == 0) break;
    const auto lower = [](char16_t ch) { return ch >= 'A' && ch <= 'Z' ? ch + 32 : ch; };
    if (i >= wanted.size() || lower(c) != lower(wanted[i])) {
      while (2 * i + 1 < room && wordAt(key + 2 * i) != 0) ++i;
      keyBytes = 2 * i + 2;
      return false;
    }
  }
  keyBytes = 2 * i + 2;
  return i == wanted.size();
}

std::size_t alignUp(std::size_t offset) { return (offset + 3) & ~std::size_t{3}; }

}  // namespace

VS_FIXEDFILEINFO fixedFileInfo(std::uint16_t a, std::uint16_t b, std::uint16_t c, std::uint16_t d) {
  VS_FIXEDFILEINFO info{};
  info.dwSignature = VS_FFI_SIGNATURE;
  info.dwStrucVersion = VS_FFI_STRUCVERSION;
  info.dwFileVersionMS = info.dwProductVersionMS = (std::uint32_t{a} << 16) | b;
  info.dwFileVersionLS = info.dwProductVersionLS = (std::uint32_t{c} << 16) | d;
  info.dwFileFlagsMask = 0x3F;
  info.dwFileOS = 0x40004;  // VOS_NT_WINDOWS32
  info.dwFileType = 1;      // VFT_APP
  return info;
}

std::string buildVersionBlock(const VersionBlockContents& contents) {
  Node root{"VS_VERSION_INFO", {}, 0, kBinary, {}};
  if (contents.fixedInfo) {
    root.value.assign(reinterpret_cast<const char*>(&*contents.fixedInfo),
                      sizeof(VS_FIXEDFILEINFO));
    root.valueLength = sizeof(VS_FIXEDFILEINFO);
  }
  Node table{contents.stringTableKey, {}, 0, kText, {}};
  for (const auto& [key, value] : contents.strings) table.children.push_back(textNode(key, value));
  root.children.push_back(Node{"StringFileInfo", {}, 0, kText, {table}});
  if (contents.translations) {
    Node translation{"Translation", {}, 0, kBinary, {}};
    for (const std::uint32_t entry : *contents.translations) {
      for (int i = 0; i < 4; ++i) translation.value += static_cast<char>((entry >> (8 * i)) & 0xFF);
    }
    translation.valueLength = static_cast<std::uint16_t>(translation.value.size());
    root.children.push_back(Node{"VarFileInfo", {}, 0, kText, {translation}});
  }
  std::string block;
  serialise(root, block);
  return block;
}

std::optional<VersionBlockValue> findVersionValue(const void* block, std::u16string_view path) {
  const auto* base = static_cast<const unsigned char*>(block);
  std::size_t nodeAt = 0;
  std::size_t nodeEnd = wordAt(base);
  std::u16string_view rest = path;
  while (!rest.empty() && rest.front() == u'\\') rest.remove_prefix(1);
  // At each level: the node's value, then its children, each a node of its own.
  for (;;) {
    if (nodeEnd < 6 || nodeAt + 6 > nodeEnd) return std::nullopt;
    const std::uint16_t valueLength = wordAt(base + nodeAt + 2);
    const std::uint16_t type = wordAt(base + nodeAt + 4);
    std::size_t keyBytes = 0;
    sameKey(base + nodeAt + 6, nodeEnd - nodeAt - 6, u"", keyBytes);
    const std::size_t valueAt = alignUp(nodeAt + 6 + keyBytes);
    const std::size_t valueBytes = type == kText ? std::size_t{valueLength} * 2 : valueLength;
    if (valueAt + valueBytes > nodeEnd) return std::nullopt;
    if (rest.empty()) {
      if (valueLength == 0) return std::nullopt;
      return VersionBlockValue{base + valueAt, valueLength};
    }
    const std::u16string_view name = rest.substr(0, rest.find(u'\\'));
    rest.remove_prefix(name.size());
    while (!rest.empty() && rest.front() == u'\\') rest.remove_prefix(1);
    std::size_t childAt = alignUp(valueAt + valueBytes);
    bool found = false;
    while (childAt + 6 <= nodeEnd) {
      const std::size_t childLength = wordAt(base + childAt);
      if (childLength < 6 || childAt + childLength > nodeEnd) return std::nullopt;
      std::size_t childKeyBytes = 0;
      if (sameKey(base + childAt + 6, childLength - 6, name, childKeyBytes)) {
        nodeAt = childAt;
        nodeEnd = childAt + childLength;
        found = true;
        break;
      }
      childAt = alignUp(childAt + childLength);
    }
    if (!found) return std::nullopt;
  }
}

}  // namespace platform
