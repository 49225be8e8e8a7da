#include "platform/file_text.h"

#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "tests/support/temporary_directory.h"

namespace {

using platform::FileText;

std::optional<std::string> contentOf(const boost::filesystem::path& path) {
  const std::optional<FileText> text = FileText::open(path.string());
  if (!text) return std::nullopt;
  return std::string(text->view());
}

TEST(FileText, HoldsAFileOrATextInMemory) {
  TemporaryDirectory folder;
  EXPECT_EQ(contentOf(folder.writeFile("ids.xml", "<PciIds/>\n")), "<PciIds/>\n");
  EXPECT_EQ(contentOf(folder.writeFile("empty.xml", "")), "");
  EXPECT_EQ(contentOf(folder.path() / "missing.xml"), std::nullopt);
  EXPECT_EQ(contentOf(folder.path()), std::nullopt);
  EXPECT_EQ(FileText(std::string("in memory")).view(), "in memory");
}

// Such a file says it is empty; its text comes only from reading it.
TEST(FileText, ReadsAFileOfAPseudoFileSystem) {
  const std::optional<std::string> status = contentOf("/proc/self/status");
  ASSERT_TRUE(status);
  EXPECT_TRUE(status->starts_with("Name:")) << *status;
}

}  // namespace
