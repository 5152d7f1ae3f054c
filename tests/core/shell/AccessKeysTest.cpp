#include "AccessKeys.h"

#include <gtest/gtest.h>

#include "CommandTable.h"

namespace tekpal {
namespace {

using Captions = std::vector<std::string>;

Captions CaptionsOf(const Menu& menu) {
  Captions captions;
  for (const MenuItem& item : menu.items) {
    captions.emplace_back(item.command ? CommandFor(*item.command).caption : "");
  }
  return captions;
}

TEST(AccessKeysTest, EditAndRightClickMenusGainXYZ) {
  const Captions expected = {"レスキュー(&X)", "", "切り取り(&T)", "コピー(&C)", "貼り付け(&P)", "",
                             "検索・置換(&Y)", "", "全てを選択(&Z)"};
  EXPECT_EQ(WithAccessKeys(CaptionsOf(MainMenus()[1])), expected);
  EXPECT_EQ(WithAccessKeys(CaptionsOf(ContextMenu())), expected);
}

TEST(AccessKeysTest, CaptionsThatHaveKeysStayAsTheyAre) {
  for (const Menu& menu : MainMenus()) {
    if (menu.name == "Edit1") continue;
    const Captions captions = CaptionsOf(menu);
    EXPECT_EQ(WithAccessKeys(captions), captions) << menu.name;
  }
  Captions titles;
  for (const Menu& menu : MainMenus()) titles.emplace_back(menu.caption);
  EXPECT_EQ(WithAccessKeys(titles), titles);
}

TEST(AccessKeysTest, HandsOutFreeKeysFromTheEndUpwards) {
  Captions allTaken;
  for (const char c : std::string_view("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ")) allTaken.push_back({'&', c});
  allTaken.push_back("none left");
  const std::pair<Captions, Captions> cases[] = {
      {{"印刷...", "開く(&O)", "閉じる"}, {"印刷(&Y)...", "開く(&O)", "閉じる(&Z)"}},
      {{"a(&z)", "b", "c(&y)"}, {"a(&z)", "b(&X)", "c(&y)"}},  // keys compare without case
      {{"A&&B", "C"}, {"A&&B(&Y)", "C(&Z)"}},                   // "&&" is a literal "&"
      {{"x&", "&あ"}, {"x&(&Z)", "&あ"}},                        // a trailing "&" is no key
      {{"", "x", ""}, {"", "x(&Z)", ""}},
      {allTaken, allTaken},
  };
  for (const auto& [captions, expected] : cases) EXPECT_EQ(WithAccessKeys(captions), expected) << captions[0];
}

TEST(AccessKeysTest, CaptionWithoutAccessKeyReadsAsPlainWords) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"新規作成(&N)", "新規作成"},     {"名前を付けて保存(&A)...", "名前を付けて保存"},
      {"&Open", "Open"},               {"Save && &Quit", "Save & Quit"},
      {"(&&)", "(&)"},                 {"終了", "終了"},
      {"(&X", "(X"},
  };
  for (const auto& [caption, name] : cases) EXPECT_EQ(CaptionWithoutAccessKey(caption), name) << caption;
}

}  // namespace
}  // namespace tekpal
