/*
 * Writes a file in two pieces, checks they are joined unchanged on disk, then checks that reading
 * makes each break CR LF.
 */
#include "PlainTextFile.h"

#include <gtest/gtest.h>

#include "TempFolder.h"

namespace tekpal {
namespace {

TEST(PlainTextFileTest, ReadingMakesEveryLineBreakCrLf) {
  TempFolder folder;
  const std::string path = folder.PathOf("lf.txt");
  WritePlainTextFile(path, {"a\nb", "\rc\r\nd\r"});
  EXPECT_EQ("a\nb\rc\r\nd\r", TempFolder::Get(path));
  EXPECT_EQ("a\r\nb\r\nc\r\nd\r\n", ReadPlainTextFile(path));
}

}  // namespace
}  // namespace tekpal
