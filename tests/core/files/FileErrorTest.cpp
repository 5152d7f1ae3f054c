#include "FileError.h"

#include <gtest/gtest.h>
#include <locale.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <tuple>

#include "Messages.h"
#include "TempFolder.h"

namespace tekpal {
namespace {

namespace fs = std::filesystem;

// Locales the system may not have, built for the test alone into a folder the
// C library is pointed at (LOCPATH), beside the system's C.UTF-8.
class FileErrorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const fs::path utf8 = "/usr/lib/locale/C.utf8";
    if (fs::exists(utf8)) fs::create_directory_symlink(utf8, locales_.PathOf("C.UTF-8"));
    for (const auto& [source, codeset, name] :
         {std::tuple{"ja_JP", "EUC-JP", "ja_JP.eucJP"}, {"zh_CN", "GBK", "zh_CN.gbk"}}) {
      const std::string command = std::string("localedef -i ") + source + " -f " + codeset + " " +
                                  locales_.PathOf(name) + " >/dev/null 2>&1";
      if (std::system(command.c_str()) != 0) std::cerr << "could not make " << name << "\n";
    }
    if (const char* path = std::getenv("LOCPATH")) savedPath_ = path;
    ::setenv("LOCPATH", locales_.PathOf("").c_str(), 1);
    saved_ = ::setlocale(LC_ALL, nullptr);
  }
  void TearDown() override {
    if (savedPath_) {
      ::setenv("LOCPATH", savedPath_->c_str(), 1);
    } else {
      ::unsetenv("LOCPATH");
    }
    ::setlocale(LC_ALL, saved_.c_str());
  }

  TempFolder locales_;
  std::optional<std::string> savedPath_;
  std::string saved_;
};

// The open error's system text, as the window shows it (UTF-8): in the
// messages locale's language where the character type's set holds it, and in
// English where that set is ASCII.
TEST_F(FileErrorTest, TheSystemTextIsInUtf8) {
  // What the C library itself says in UTF-8 in the language of `messages`.
  const auto inUtf8 = [](const char* messages) -> std::optional<std::string> {
    if (::setlocale(LC_CTYPE, "C.UTF-8") == nullptr || ::setlocale(LC_MESSAGES, messages) == nullptr) {
      return std::nullopt;
    }
    return std::strerror(ENOENT);
  };
  const std::optional<std::string> english = inUtf8("C");
  if (!english) GTEST_SKIP() << "no C.UTF-8 here";
  const struct {
    const char* ctype;
    const char* messages;
    bool translated;
  } cases[] = {
      {"ja_JP.eucJP", "ja_JP.eucJP", true},
      {"zh_CN.gbk", "zh_CN.gbk", true},
      {"C", "ja_JP.eucJP", false},  // ASCII: the translation would be all "?"
      {"C", "C", false},
  };
  std::string notMade;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.ctype) + ", messages " + c.messages);
    const std::optional<std::string> translation = inUtf8(c.messages);
    if (!translation || ::setlocale(LC_CTYPE, c.ctype) == nullptr) {
      notMade += std::string(" ") + c.ctype + "/" + c.messages;
      continue;
    }
    if (std::string_view(c.messages) != "C") {
      EXPECT_NE(*english, *translation) << "no translation installed";
    }
    const std::u8string expected = SystemText(c.translated ? *translation : *english);
    EXPECT_EQ(FormatText(kOpenError, {u8"/missing", TrimSystemDescription(expected)}),
              FileError(kOpenError, NativePath("/missing"), ENOENT).Message());
  }
  if (!notMade.empty()) GTEST_SKIP() << "locales that could not be made:" << notMade;
}

}  // namespace
}  // namespace tekpal
