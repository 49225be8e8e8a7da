/*
 * Checks that a file opened read-only and then mapped shows its exact bytes, and that paths which
 * are no regular file give nothing. Most cases go through one helper that opens, maps and copies
 * the text. The last test moves a mapping and drops the source to see who owns the memory.
 */
#include "platform/mapped_file.h"

#include <sys/stat.h>

#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "platform/read_only_file.h"

#include "tests/support/temporary_directory.h"

namespace {

using platform::MappedFile;

// Returns a copy, because the mapping ends with this function. A failed open and a failed mapping
// both give nullopt.
std::optional<std::string> mappedText(const boost::filesystem::path& path) {
  const std::optional<platform::ReadOnlyFile> opened = platform::ReadOnlyFile::open(path.string());
  if (!opened) return std::nullopt;
  const std::optional<MappedFile> file = MappedFile::map(*opened);
  if (!file) return std::nullopt;
  return std::string(file->text());
}

TEST(MappedFile, ShowsARegularFileByteForByte) {
  TemporaryDirectory folder;
  // The length is given because the text holds a zero byte, where a plain literal would end: 8 + 1
  // + 1 + 2 + 9 = 21.
  const std::string content("<PciIds>\0\xff\r\n</PciIds>", 21);
  const struct Case {
    const char* name;
    boost::filesystem::path path;
    std::optional<std::string> expected;
  } cases[] = {
      {"content", folder.writeFile("ids.xml", content), content},
      {"empty file", folder.writeFile("empty.xml", ""), ""},
      {"missing file", folder.path() / "missing.xml", std::nullopt},
      {"folder", folder.path(), std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(mappedText(c.path), c.expected);
  }
}

// Opening a pipe would wait for a writer for ever.
TEST(MappedFile, NeverOpensAPipe) {
  TemporaryDirectory folder;
  const boost::filesystem::path pipe = folder.path() / "pipe";
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  EXPECT_EQ(mappedText(pipe), std::nullopt);
}

TEST(MappedFile, StaysReadableAfterAMove) {
  TemporaryDirectory folder;
  const std::optional<platform::ReadOnlyFile> opened =
      platform::ReadOnlyFile::open(folder.writeFile("a", "moved").string());
  ASSERT_TRUE(opened);
  std::optional<MappedFile> file = MappedFile::map(*opened);
  ASSERT_TRUE(file);
  MappedFile moved = std::move(*file);
  // Destroys the moved-from mapping, which must no longer unmap the memory that `moved` reads.
  file.reset();
  EXPECT_EQ(moved.text(), "moved");
}

}  // namespace
