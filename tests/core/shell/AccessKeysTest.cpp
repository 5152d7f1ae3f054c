/*
 * Checks how menu captions without an access key are given one, and how a caption reads once its
 * key is removed. The captions come both from the real menus of the command table and from small
 * made-up lists. WithAccessKeys takes a whole menu at a time, because which keys are free depends
 * on the captions beside each other.
 */
#include "AccessKeys.h"

#include <gtest/gtest.h>

#include <set>

#include "CommandTable.h"
#include "UiText.h"

namespace tekpal {
namespace {

using Captions = std::vector<std::u8string>;

// An item without a command, such as a separator or a format submenu, gives an empty caption, so
// each result keeps its item's position.
Captions CaptionsOf(const Menu& menu) {
  Captions captions;
  for (const MenuItem& item : menu.items) {
    captions.emplace_back(item.command ? CommandFor(*item.command).caption : u8"");
  }
  return captions;
}

// Three captions lack a key and X, Y and Z are free, so they receive them in menu order. The menu
// bar index 1 must stay the edit menu.
TEST(AccessKeysTest, EditAndRightClickMenusGainXYZ) {
  const Captions expected = {u8"レスキュー(&X)", u8"", u8"切り取り(&T)",  u8"コピー(&C)", u8"貼り付け(&P)", u8"",
                             u8"検索・置換(&Y)", u8"", u8"全てを選択(&Z)"};
  EXPECT_EQ(WithAccessKeys(CaptionsOf(MainMenus()[1])), expected);
  EXPECT_EQ(WithAccessKeys(CaptionsOf(ContextMenu())), expected);
}

TEST(AccessKeysTest, CaptionsThatHaveKeysStayAsTheyAre) {
  for (const Menu& menu : MainMenus()) {
    // This menu is left out because its captions do gain keys, as the test above shows.
    if (menu.name == "Edit1") continue;
    const Captions captions = CaptionsOf(menu);
    EXPECT_EQ(WithAccessKeys(captions), captions) << menu.name;
  }
  Captions titles;
  for (const Menu& menu : MainMenus()) titles.emplace_back(menu.caption);
  EXPECT_EQ(WithAccessKeys(titles), titles);
}

// The key a caption has, upper-cased, or 0 for none.
char8_t KeyOf(std::u8string_view caption) {
  // Stopping one short of the end keeps the look-ahead in range and means a trailing "&" gives no
  // key.
  for (std::size_t i = 0; i + 1 < caption.size(); ++i) {
    if (caption[i] != u8'&') continue;
    if (caption[i + 1] != u8'&')
      return caption[i + 1] >= u8'a' && caption[i + 1] <= u8'z' ? caption[i + 1] - 32 : caption[i + 1];
    // Skips the second half of "&&", so that in "&&&Q" the third "&" is the one that marks the
    // key.
    ++i;
  }
  return 0;
}

// Once a menu has opened, each of its items, and each title of the bar, has a key no other shares.
TEST(AccessKeysTest, NoTwoItemsOfAMenuShareAKey) {
  std::vector<Captions> menus;
  for (const Menu& menu : MainMenus()) menus.push_back(CaptionsOf(menu));
  menus.push_back(CaptionsOf(ContextMenu()));
  Captions titles;
  for (const Menu& menu : MainMenus()) titles.emplace_back(menu.caption);
  menus.push_back(titles);
  for (const Captions& captions : menus) {
    std::set<char8_t> keys;
    for (const std::u8string& caption : WithAccessKeys(captions)) {
      if (caption.empty()) continue;
      const char8_t key = KeyOf(caption);
      EXPECT_NE(key, 0) << BytesOf(caption);
      EXPECT_TRUE(keys.insert(key).second) << BytesOf(caption);
    }
  }
}

// The last free keys are picked, as many as there are captions in need, and handed out in rising
// order: with O taken, two captions get Y and then Z. A new key goes before a closing "...".
TEST(AccessKeysTest, HandsOutFreeKeysFromTheEndUpwards) {
  Captions allTaken;
  // With all 36 digits and letters in use, the last caption has to stay without a key.
  for (const char8_t c : std::u8string_view(u8"0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ")) allTaken.push_back({u8'&', c});
  allTaken.push_back(u8"none left");
  const std::pair<Captions, Captions> cases[] = {
      {{u8"印刷...", u8"開く(&O)", u8"閉じる"}, {u8"印刷(&Y)...", u8"開く(&O)", u8"閉じる(&Z)"}},
      {{u8"a(&z)", u8"b", u8"c(&y)"}, {u8"a(&z)", u8"b(&X)", u8"c(&y)"}},  // keys compare without case
      {{u8"A&&B", u8"C"}, {u8"A&&B(&Y)", u8"C(&Z)"}},                      // u8"&&" is a literal u8"&"
      {{u8"x&", u8"&あ"}, {u8"x&(&Z)", u8"&あ"}},                          // a trailing u8"&" is no key
      {{u8"", u8"x", u8""}, {u8"", u8"x(&Z)", u8""}},
      {allTaken, allTaken},
  };
  for (const auto& [captions, expected] : cases) EXPECT_EQ(WithAccessKeys(captions), expected) << BytesOf(captions[0]);
}

// A bracketed key goes together with a "..." after it, a bare "&" is dropped, and "&&" becomes one
// "&". An unclosed bracket stays, losing only its "&".
TEST(AccessKeysTest, CaptionWithoutAccessKeyReadsAsPlainWords) {
  const std::pair<std::u8string_view, std::u8string_view> cases[] = {
      {u8"新規作成(&N)", u8"新規作成"},
      {u8"名前を付けて保存(&A)...", u8"名前を付けて保存"},
      {u8"&Open", u8"Open"},
      {u8"Save && &Quit", u8"Save & Quit"},
      {u8"(&&)", u8"(&)"},
      {u8"終了", u8"終了"},
      {u8"(&X", u8"(X"},
  };
  for (const auto& [caption, name] : cases) EXPECT_EQ(CaptionWithoutAccessKey(caption), name) << BytesOf(caption);
}

}  // namespace
}  // namespace tekpal
