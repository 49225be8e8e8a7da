#include "platform/read_only_file.h"

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <optional>
#include <string>

#include <boost/filesystem/operations.hpp>

#include <gtest/gtest.h>

#include "tests/support/temporary_directory.h"

namespace {

using platform::ReadOnlyFile;

// What one read from `offset` gives, at most `room` bytes.
std::optional<std::string> part(const ReadOnlyFile& file, std::uint64_t offset, std::size_t room) {
  std::string bytes(room, '\0');
  const std::optional<std::size_t> got = file.readInto(offset, bytes.data(), room);
  if (!got) return std::nullopt;
  bytes.resize(*got);
  return bytes;
}

TEST(ReadOnlyFile, ReadsPartsThatTheFileHolds) {
  TemporaryDirectory folder;
  const std::optional<ReadOnlyFile> file =
      ReadOnlyFile::open(folder.writeFile("ids.xml", "<PciIds/>\n").string());
  ASSERT_TRUE(file);
  EXPECT_EQ(file->size(), 10u);
  EXPECT_EQ(part(*file, 1, 6), "PciIds");
  EXPECT_EQ(part(*file, 0, 100), "<PciIds/>\n");
  EXPECT_EQ(part(*file, 5, 6), "ds/>\n");
  EXPECT_EQ(part(*file, 10, 1), "");
  EXPECT_EQ(part(*file, 100, 1), "");
  EXPECT_EQ(file->readAll(), "<PciIds/>\n");
}

TEST(ReadOnlyFile, OpensOnlyRegularFiles) {
  TemporaryDirectory folder;
  EXPECT_FALSE(ReadOnlyFile::open(folder.path().string()));
  EXPECT_FALSE(ReadOnlyFile::open((folder.path() / "missing").string()));
}

#ifndef _WIN32
TEST(ReadOnlyFile, NeverOpensAPipe) {
  TemporaryDirectory folder;
  const boost::filesystem::path pipe = folder.path() / "pipe";
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  EXPECT_FALSE(ReadOnlyFile::open(pipe.string()));
}

// Such a file says it is empty; its text comes only from reading it.
TEST(ReadOnlyFile, ReadsAllOfAFileOfAPseudoFileSystem) {
  const std::optional<ReadOnlyFile> file = ReadOnlyFile::open("/proc/self/status");
  ASSERT_TRUE(file);
  EXPECT_EQ(file->size(), 0u);
  const std::optional<std::string> status = file->readAll();
  ASSERT_TRUE(status);
  EXPECT_TRUE(status->starts_with("Name:")) << *status;
}

// What was opened stays readable when another file takes its name (Windows lets no file take
// the name of one that is open).
TEST(ReadOnlyFile, KeepsTheFileItOpened) {
  TemporaryDirectory folder;
  const boost::filesystem::path path = folder.writeFile("ids.xml", "first");
  const std::optional<ReadOnlyFile> file = ReadOnlyFile::open(path.string());
  ASSERT_TRUE(file);
  boost::filesystem::rename(folder.writeFile("new.xml", "second"), path);
  EXPECT_EQ(part(*file, 0, 5), "first");
}
#endif

}  // namespace
