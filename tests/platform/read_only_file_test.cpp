#include "platform/read_only_file.h"

#include <sys/stat.h>

#include <optional>
#include <string>

#include <boost/filesystem/operations.hpp>

#include <gtest/gtest.h>

#include "tests/support/temporary_directory.h"

namespace {

using platform::ReadOnlyFile;

TEST(ReadOnlyFile, ReadsPartsThatTheFileHolds) {
  TemporaryDirectory folder;
  const std::optional<ReadOnlyFile> file =
      ReadOnlyFile::open(folder.writeFile("ids.xml", "<PciIds/>\n").string());
  ASSERT_TRUE(file);
  EXPECT_EQ(file->size(), 10u);
  EXPECT_EQ(file->read(1, 6), "PciIds");
  EXPECT_EQ(file->read(0, 10), "<PciIds/>\n");
  EXPECT_EQ(file->read(0, 0), "");
  EXPECT_EQ(file->read(5, 6), std::nullopt);
  EXPECT_EQ(file->read(100, 1), std::nullopt);
  EXPECT_EQ(file->readAll(), "<PciIds/>\n");
}

TEST(ReadOnlyFile, OpensOnlyRegularFiles) {
  TemporaryDirectory folder;
  const boost::filesystem::path pipe = folder.path() / "pipe";
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  EXPECT_FALSE(ReadOnlyFile::open(pipe.string()));
  EXPECT_FALSE(ReadOnlyFile::open(folder.path().string()));
  EXPECT_FALSE(ReadOnlyFile::open((folder.path() / "missing").string()));
}

// What was opened stays readable when another file takes its name.
TEST(ReadOnlyFile, KeepsTheFileItOpened) {
  TemporaryDirectory folder;
  const boost::filesystem::path path = folder.writeFile("ids.xml", "first");
  const std::optional<ReadOnlyFile> file = ReadOnlyFile::open(path.string());
  ASSERT_TRUE(file);
  boost::filesystem::rename(folder.writeFile("new.xml", "second"), path);
  EXPECT_EQ(file->read(0, 5), "first");
}

}  // namespace
