/*
 * Checks the version functions known from Windows against blocks built in memory and embedded in
 * image files. The first tests query a built block directly. The later ones write it into PE or
 * ELF files, read it back by path and compare it with the original byte for byte. Files without a
 * usable block must report size zero.
 */
#include "platform/version_resource.h"

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/elf_file.h"
#include "tests/support/pe_file.h"
#include "tests/support/temporary_directory.h"

namespace {

// The block that the file tests embed and expect back. A translation holds the code page in its
// high half and the language in its low half, so 0x04B00409 belongs to the string table 040904B0,
// with the halves swapped.
std::string standardBlock() {
  platform::VersionBlockContents contents;
  contents.fixedInfo = platform::fixedFileInfo(1, 2, 3, 4);
  contents.strings = {{"CompanyName", "Veltrane"}, {"FileVersion", "1, 2, 3, 4"}};
  contents.translations = std::vector<std::uint32_t>{0x04B00409, 0x04E40407};
  return platform::buildVersionBlock(contents);
}

// Widens byte by byte, which is right only for ASCII text such as the paths used here.
std::wstring wide(const std::string& text) { return std::wstring(text.begin(), text.end()); }

// The block GetFileVersionInfoW gives for a file, empty when it gives none.
std::string versionInfoOf(const std::wstring& file) {
  // Starts at a value other than 0, so that the check below shows the call itself sets it to 0.
  DWORD handle = 7;
  const DWORD size = GetFileVersionInfoSizeW(file.c_str(), &handle);
  EXPECT_EQ(handle, 0u);
  if (size == 0) return {};
  std::string block(size, '\0');
  EXPECT_TRUE(GetFileVersionInfoW(file.c_str(), handle, size, block.data()));
  // A buffer one byte too small is refused, not filled with a shortened block.
  EXPECT_FALSE(GetFileVersionInfoW(file.c_str(), handle, size - 1, block.data()));
  return block;
}

TEST(VersionBlock, QueriesFindFixedInformationTranslationsAndStrings) {
  const std::string block = standardBlock();
  void* value = nullptr;
  UINT length = 0;
  ASSERT_TRUE(VerQueryValueW(block.data(), L"\\", &value, &length));
  ASSERT_EQ(length, sizeof(VS_FIXEDFILEINFO));
  VS_FIXEDFILEINFO fixed{};
  // Copied out because the block lies in a string, which promises no alignment for the structure.
  std::memcpy(&fixed, value, sizeof fixed);
  EXPECT_EQ(fixed.dwSignature, VS_FFI_SIGNATURE);
  // Each half packs two parts of the version 1, 2, 3, 4: the upper 16 bits hold the first of them.
  EXPECT_EQ(fixed.dwFileVersionMS, 0x00010002u);
  EXPECT_EQ(fixed.dwFileVersionLS, 0x00030004u);

  ASSERT_TRUE(VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation", &value, &length));
  ASSERT_EQ(length, 8u);
  std::uint32_t translations[2];
  std::memcpy(translations, value, sizeof translations);
  EXPECT_EQ(translations[0], 0x04B00409u);
  EXPECT_EQ(translations[1], 0x04E40407u);

  // The path is written in other letter case than the usual StringFileInfo, so the lookup has to
  // ignore case.
  ASSERT_TRUE(
      VerQueryValueW(block.data(), L"\\stringfileinfo\\040904B0\\FileVersion", &value, &length));
  ASSERT_EQ(length, 11u);  // characters with the terminator
  const auto* text = static_cast<const unsigned char*>(value);
  std::string narrow;
  // The text is stored as UTF-16 with the low byte first. Taking every second byte works for ASCII
  // and does not depend on the width of wchar_t; the loop stops before the terminator.
  for (UINT i = 0; i + 1 < length; ++i) narrow += static_cast<char>(text[2 * i]);
  EXPECT_EQ(narrow, "1, 2, 3, 4");
}

TEST(VersionBlock, MissingValuesAreNotFound) {
  platform::VersionBlockContents contents;
  contents.fixedInfo = platform::fixedFileInfo(1, 0, 0, 0);
  const std::string withoutTranslations = platform::buildVersionBlock(contents);
  // The same contents are turned round: now the fixed information is absent and a translation is
  // present. The last check shows that the other parts are still found without it.
  contents.fixedInfo.reset();
  contents.translations = std::vector<std::uint32_t>{0x04B00409};
  const std::string withoutFixedInfo = platform::buildVersionBlock(contents);
  void* value = nullptr;
  UINT length = 0;
  EXPECT_FALSE(
      VerQueryValueW(withoutTranslations.data(), L"\\VarFileInfo\\Translation", &value, &length));
  EXPECT_FALSE(VerQueryValueW(withoutTranslations.data(), L"\\StringFileInfo\\040904b0\\Comments",
                              &value, &length));
  EXPECT_FALSE(VerQueryValueW(withoutFixedInfo.data(), L"\\", &value, &length));
  EXPECT_TRUE(
      VerQueryValueW(withoutFixedInfo.data(), L"\\VarFileInfo\\Translation", &value, &length));
}

TEST(VersionResource, ReadFromThePeResourceSectionOfBothImageKinds) {
  const TemporaryDirectory folder;
  for (const bool pe32Plus : {true, false}) {
    SCOPED_TRACE(pe32Plus ? "PE32+" : "PE32");
    const auto file = folder.writeFile(pe32Plus ? "tool64.exe" : "tool32.exe",
                                       peFileWithResource(standardBlock(), pe32Plus));
    // Equality of the whole block also shows that the reported size is exact, with no padding from
    // the section.
    EXPECT_EQ(versionInfoOf(wide(file.string())), standardBlock());
  }
}

// A program of this project names another by its path, as the console verdict names the
// checker beside it, and reads the block the build embedded there.
TEST(VersionResource, ReadFromTheEmbeddedBlockOfAnotherProgram) {
  const TemporaryDirectory folder;
  const auto program =
      folder.writeFile("Rvb_Check", elfFileWithSection(".rvb_version", standardBlock()));
  EXPECT_EQ(versionInfoOf(wide(program.string())), standardBlock());
}

TEST(VersionResource, FilesWithoutAVersionResourceGiveSizeZero) {
  const TemporaryDirectory folder;
  std::string damaged = standardBlock();
  // The first two bytes are the block's length, low byte first, so it now claims 0x7FFF = 32767
  // bytes.
  damaged[0] = static_cast<char>(0xFF);  // longer than the resource
  damaged[1] = static_cast<char>(0x7F);
  // Each case breaks a different step: finding the resource type, recognising the image, staying
  // within a cut file, or checking the block's own length.
  const struct Case {
    const char* name;
    std::string content;
  } cases[] = {
      {"icon only", peFileWithResource(standardBlock(), true, 3)},
      {"not a PE file", "#!/bin/sh\necho not an image\n"},
      {"truncated image", peFileWithResource(standardBlock()).substr(0, 0x180)},
      {"damaged block", peFileWithResource(damaged)},
      {"program without a version section", elfFileWithSection(".rodata", standardBlock())},
      {"program with a damaged block", elfFileWithSection(".rvb_version", damaged)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto file = folder.writeFile("file.exe", c.content);
    // The handle pointer is optional, so null is passed here.
    EXPECT_EQ(GetFileVersionInfoSizeW(wide(file.string()).c_str(), nullptr), 0u);
  }
  EXPECT_EQ(GetFileVersionInfoSizeW(wide((folder.path() / "absent.exe").string()).c_str(), nullptr),
            0u);
}

TEST(VersionResource, ThisTestProgramCarriesNoOwnVersionBlock) {
  EXPECT_EQ(GetFileVersionInfoSizeW(kOwnExecutableName, nullptr), 0u);
}

}  // namespace
