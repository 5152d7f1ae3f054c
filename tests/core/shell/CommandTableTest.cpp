/*
 * Checks the tables that describe the commands, menus, format submenus and toolbar against the
 * rules that tie them together. Most tests walk a whole table and collect what they see in sets or
 * counting maps, then compare that with what the other tables promise. A row added to one table
 * therefore usually needs its partner in another, such as a menu bar item for a new command. Only
 * the hint splitting is tested with made-up input.
 */
#include "CommandTable.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <vector>

#include "Cp932Text.h"
#include "UiText.h"

namespace tekpal {
namespace {

// Every command's row keeps the table's rules: found by its id; a caption; a
// hint of a short and a long part split at its one "|" (only the About
// command's is one text, serving as both); a shortcut of Ctrl and a capital
// letter, a digit, "+" or "-", or none, no two alike, and shown in the
// tooltip; a picture of the image list or none, no two alike; the three
// standard edit commands each run by one row, and the check items by theirs.
TEST(CommandTableTest, EveryCommandRowKeepsTheTablesRules) {
  // These gather values across all rows; insert reports false in its second member when a value
  // was already there, which is how duplicates are found.
  std::set<char> shortcuts;
  std::set<int> images;
  std::map<CommandKind, int> kinds;
  for (const Command& command : Commands()) {
    SCOPED_TRACE(command.name);
    // Comparing addresses proves that the lookup returns the table's own row, so two rows with the
    // same id would fail here for the second.
    EXPECT_EQ(&CommandFor(command.id), &command);
    EXPECT_FALSE(command.caption.empty());
    const std::u8string_view shortHint = ShortHint(command.hint), longHint = LongHint(command.hint);
    EXPECT_FALSE(shortHint.empty());
    EXPECT_FALSE(longHint.empty());
    EXPECT_EQ(longHint.find(u8'|'), std::u8string_view::npos);
    // Both parts come out equal when a hint has no bar, so this fails for another command whose
    // hint lacks one as well as for an About hint that gains one.
    EXPECT_EQ(shortHint == longHint, command.id == CommandId::kHelpAbout1);
    if (command.shortcutKey == '\0') {
      EXPECT_EQ(ShortcutText(command), u8"");
      EXPECT_EQ(ToolTip(command), shortHint);
    } else {
      const char key = command.shortcutKey;
      EXPECT_TRUE((key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9') || key == '+' || key == '-') << key;
      EXPECT_TRUE(shortcuts.insert(command.shortcutKey).second) << command.shortcutKey;
      EXPECT_EQ(ShortcutText(command), u8"Ctrl+" + std::u8string(1, static_cast<char8_t>(command.shortcutKey)));
      EXPECT_EQ(ToolTip(command), std::u8string(shortHint) + u8" (" + ShortcutText(command) + u8")");
    }
    if (command.image != kNoImage) {
      EXPECT_GE(command.image, 0);
      EXPECT_LT(command.image, kImageCount);
      EXPECT_TRUE(images.insert(command.image).second) << command.image;
    }
    ++kinds[command.kind];
  }
  EXPECT_EQ(CommandFor(CommandId::kEditCut1).kind, CommandKind::kStandardCut);
  EXPECT_EQ(CommandFor(CommandId::kEditCopy1).kind, CommandKind::kStandardCopy);
  EXPECT_EQ(CommandFor(CommandId::kEditPaste1).kind, CommandKind::kStandardPaste);
  EXPECT_EQ(CommandFor(CommandId::kViewMarks1).kind, CommandKind::kCheck);
  EXPECT_EQ(CommandFor(CommandId::kViewVertical1).kind, CommandKind::kCheck);
  EXPECT_EQ(kinds[CommandKind::kCheck], 2);
  // The 5 are the three standard edit commands and the two check items. A further command of one
  // of those kinds changes this number.
  EXPECT_EQ(kinds[CommandKind::kHandler], static_cast<int>(Commands().size()) - 5);
}

// Later bars stay in the long part, so "a|b|c" gives "b|c"; the row test above is what keeps them
// out of the real hints. Without a bar both parts are the whole text, while a bar at either end
// leaves that part empty.
TEST(CommandTableTest, HintSplitsAtTheFirstBar) {
  const std::tuple<std::u8string_view, std::u8string_view, std::u8string_view> cases[] = {
      {u8"a|b|c", u8"a", u8"b|c"}, {u8"abc", u8"abc", u8"abc"}, {u8"|x", u8"", u8"x"},
      {u8"x|", u8"x", u8""},       {u8"", u8"", u8""},
  };
  for (const auto& [hint, shortHint, longHint] : cases) {
    EXPECT_EQ(ShortHint(hint), shortHint) << BytesOf(hint);
    EXPECT_EQ(LongHint(hint), longHint) << BytesOf(hint);
  }
}

// Covers captions, hints and the names of the format choices; a character the code page lacks
// fails with the text it stands in.
TEST(CommandTableTest, EveryTextEncodesInCodePage932) {
  std::vector<std::u8string_view> texts;
  for (const Command& command : Commands()) texts.insert(texts.end(), {command.caption, command.hint});
  for (const Menu& menu : MainMenus()) texts.insert(texts.end(), {menu.caption, menu.hint});
  for (const FormatMenu& menu : FormatMenus()) texts.insert(texts.end(), {menu.caption, menu.hint, menu.itemHint});
  for (FormatChoices choices : {FormatChoices::kCharsets, FormatChoices::kLineBreaks}) {
    for (std::u8string_view name : ChoiceNames(choices)) texts.push_back(name);
  }
  for (const std::u8string_view text : texts) EXPECT_TRUE(testing::EncodesWhole(text)) << BytesOf(text);
}

TEST(CommandTableTest, EveryCommandHasExactlyOneMenuBarItem) {
  std::map<CommandId, int> uses;
  for (const Menu& menu : MainMenus()) {
    for (const MenuItem& item : menu.items) {
      if (item.command) ++uses[*item.command];
    }
  }
  // Indexing the map yields 0 for a command no menu uses, so a missing item fails just as a
  // repeated one does.
  for (const Command& command : Commands()) EXPECT_EQ(uses[command.id], 1) << command.name;
}

TEST(CommandTableTest, EachFormatSubmenuStandsOnceInTheFileMenuAndListsItsChoices) {
  std::map<FormatMenuId, int> uses;
  for (const Menu& menu : MainMenus()) {
    for (const MenuItem& item : menu.items) {
      EXPECT_FALSE(item.command && item.submenu) << item.name;
      // The weight of 100 makes a submenu outside the File menu fail the check for 1 below, even
      // if it also stands in the right place: 1 + 100 = 101.
      if (item.submenu) uses[*item.submenu] += menu.name == "File1" ? 1 : 100;
    }
  }
  for (const FormatMenu& menu : FormatMenus()) {
    EXPECT_EQ(uses[menu.id], 1) << menu.name;
    EXPECT_EQ(&FormatMenuFor(menu.id), &menu);
    // The item hint is a template and needs this placeholder for a text to be filled in.
    EXPECT_NE(menu.itemHint.find(u8"%s"), std::u8string_view::npos) << menu.name;
  }
  // Choosing item i picks the format table's row i.
  const auto charsets = ChoiceNames(FormatChoices::kCharsets);
  // An assertion that ends the test is needed here, since the loop below indexes both tables by
  // the same i.
  ASSERT_EQ(charsets.size(), kCharsets.size());
  for (std::size_t i = 0; i < charsets.size(); ++i) EXPECT_EQ(charsets[i], kCharsets[i].name);
  const auto lineBreaks = ChoiceNames(FormatChoices::kLineBreaks);
  ASSERT_EQ(lineBreaks.size(), kLineBreaks.size());
  for (std::size_t i = 0; i < lineBreaks.size(); ++i) EXPECT_EQ(lineBreaks[i], kLineBreaks[i].name);
}

// The count includes repeats while the set drops them, so the two sizes agree only if no name is
// used twice across the menu bar, format submenus, context menu and toolbar.
TEST(CommandTableTest, MenusAndToolbarItemsHaveDistinctNames) {
  std::set<std::string_view> names;
  std::size_t count = 0;
  for (const Menu& menu : MainMenus()) {
    names.insert(menu.name);
    for (const MenuItem& item : menu.items) names.insert(item.name);
    // The extra 1 is the menu's own name, which shares one set with the names of its items.
    count += 1 + menu.items.size();
  }
  for (const FormatMenu& menu : FormatMenus()) names.insert(menu.name);
  count += FormatMenus().size();
  names.insert(ContextMenu().name);
  for (const MenuItem& item : ContextMenu().items) names.insert(item.name);
  count += 1 + ContextMenu().items.size();
  for (const ToolItem& item : ToolbarItems()) names.insert(item.name);
  count += ToolbarItems().size();
  EXPECT_EQ(names.size(), count);
}

TEST(CommandTableTest, ToolbarLaysButtonsAndSeparatorsSideBySide) {
  // Runs along the bar as the expected left edge: each item must start exactly where the one
  // before it ends.
  int x = kToolbarFirstX;
  for (const ToolItem& item : ToolbarItems()) {
    SCOPED_TRACE(item.name);
    EXPECT_EQ(item.x, x);
    EXPECT_EQ(item.command.has_value(), item.kind == ToolKind::kButton);
    if (item.kind == ToolKind::kButton) {
      EXPECT_GE(item.image, 0);
      EXPECT_LT(item.image, kImageCount);
      const int commandImage = CommandFor(*item.command).image;
      // A button shows its command's image; only the print button has one of its own.
      EXPECT_EQ(item.image == commandImage, *item.command != CommandId::kFilePrint);
    }
    x += item.kind == ToolKind::kButton ? kToolButtonWidth : kToolSeparatorWidth;
  }
  // The loop above advances by the separator width for the counter too, which affects no check as
  // long as the counter stands last.
  EXPECT_EQ(ToolbarItems().back().kind, ToolKind::kCounter);
}

}  // namespace
}  // namespace tekpal
