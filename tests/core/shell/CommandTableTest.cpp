/*
 * Checks the tables that describe commands, menus, format submenus and the toolbar, and the
 * helpers that turn an entry into a shortcut, tool tip or status text. Much of it is about
 * agreement between tables: menus and toolbar items refer to commands by id, so the tests walk one
 * table and look up or count the entries of another. The expected names and texts are spelled out
 * here, so a change to the tables may need the same change in these lists.
 */
#include "CommandTable.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <map>
#include <set>

#include "UiText.h"

namespace tekpal {
namespace {

// A command missing from this list must have an empty shortcut text, so a new shortcut has to be
// entered here as well.
TEST(CommandTableTest, ShortcutsAreCtrlPlusALetter) {
  const std::map<std::string_view, char> letters = {
      {"FileNew1", 'N'},   {"FileOpen1", 'O'}, {"FileSave1", 'S'}, {"EditCut1", 'X'},      {"EditCopy1", 'C'},
      {"EditPaste1", 'V'}, {"FilePrint", 'P'}, {"EditUndo", 'U'},  {"EditSelectAll", 'A'},
  };
  for (const Command& command : Commands()) {
    SCOPED_TRACE(command.name);
    const auto it = letters.find(command.name);
    EXPECT_EQ(ShortcutText(command),
              it == letters.end() ? u8"" : u8"Ctrl+" + std::u8string(1, static_cast<char8_t>(it->second)));
  }
}

// The short part stands before the bar and the long part after it. Later bars belong to the long
// part, and a hint without a bar serves as both.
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

TEST(CommandTableTest, OnlyTheAboutHintServesAsBothParts) {
  for (const Command& command : Commands()) {
    EXPECT_EQ(command.hint.find(u8'|') == std::u8string_view::npos, command.id == CommandId::kHelpAbout1)
        << command.name;
  }
  EXPECT_EQ(LongHint(CommandFor(CommandId::kHelpAbout1).hint), u8"バージョン情報を表示します。");
}

// The tool tip joins the short hint with the shortcut in brackets, and the brackets are dropped
// for a command without a shortcut. The status text is the long hint.
TEST(CommandTableTest, ToolTipsAndStatusTexts) {
  const std::tuple<CommandId, std::u8string_view, std::u8string_view> cases[] = {
      {CommandId::kFileNew1, u8"新規 (Ctrl+N)", u8"新規に文書を作成します。"},
      {CommandId::kFilePrint, u8"印刷 (Ctrl+P)", u8"この文書を印刷します。"},
      {CommandId::kEditUndo, u8"レスキュー (Ctrl+U)", u8"１回前の操作状態に戻します。"},
      {CommandId::kEditReplace, u8"検索・置換", u8"文字列を検索・置換します。"},
      {CommandId::kFileSend1, u8"送信", u8"この文書を電子メールで送ります。"},
      {CommandId::kFileExit1, u8"終了", u8"このソフトを終了します。"},
  };
  for (const auto& [id, toolTip, statusText] : cases) {
    const Command& command = CommandFor(id);
    EXPECT_EQ(command.id, id);
    EXPECT_EQ(ToolTip(command), toolTip);
    EXPECT_EQ(LongHint(command.hint), statusText);
  }
}

// True when glibc converts the UTF-8 `text` to code page 932 without a loss.
bool EncodesInCodePage932(std::string_view text) {
  const iconv_t cd = ::iconv_open("CP932", "UTF-8");
  // A system without this converter yields false, so the test using it fails instead of passing
  // unchecked.
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  std::string in(text);
  // Code page 932 takes at most two bytes for a character, so this buffer cannot run full and a
  // failed conversion is down to the text.
  std::string out(in.size() * 2 + 1, '\0');
  char* inPtr = in.data();
  char* outPtr = out.data();
  std::size_t inLeft = in.size();
  std::size_t outLeft = out.size();
  // iconv returns -1 at a character it cannot convert. The result is kept in a variable because
  // the descriptor must be closed before returning.
  const bool converted = ::iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) != static_cast<std::size_t>(-1);
  ::iconv_close(cd);
  return converted && inLeft == 0;
}

TEST(CommandTableTest, EveryTextEncodesInCodePage932) {
  std::vector<std::u8string_view> texts;
  for (const Command& command : Commands()) texts.insert(texts.end(), {command.caption, command.hint});
  for (const Menu& menu : MainMenus()) texts.insert(texts.end(), {menu.caption, menu.hint});
  for (const FormatMenu& menu : FormatMenus()) texts.insert(texts.end(), {menu.caption, menu.hint, menu.itemHint});
  for (const std::u8string_view text : texts) EXPECT_TRUE(EncodesInCodePage932(BytesOf(text))) << BytesOf(text);
}

TEST(CommandTableTest, ImagesAreInTheImageList) {
  // FilePrint has no image in the menu although its toolbar button shows one, which the toolbar
  // test below takes into account.
  const std::set<std::string_view> withoutImage = {"FileSaveAs1", "FileExit1", "HelpAbout1", "FilePrint"};
  for (const Command& command : Commands()) {
    SCOPED_TRACE(command.name);
    if (withoutImage.contains(command.name)) {
      EXPECT_EQ(command.image, kNoImage);
    } else {
      EXPECT_GE(command.image, 0);
      EXPECT_LT(command.image, kImageCount);
    }
  }
}

TEST(CommandTableTest, EveryCommandHasExactlyOneMenuBarItem) {
  std::map<CommandId, int> uses;
  for (const Menu& menu : MainMenus()) {
    for (const MenuItem& item : menu.items) {
      if (item.command) ++uses[*item.command];
    }
  }
  // Looking up a command that no menu holds creates a count of 0, so a missing item fails here
  // just as a doubled one does.
  for (const Command& command : Commands()) EXPECT_EQ(uses[command.id], 1) << command.name;
}

TEST(CommandTableTest, EachFormatSubmenuStandsOnceInTheFileMenuAndListsItsChoices) {
  std::map<FormatMenuId, int> uses;
  for (const Menu& menu : MainMenus()) {
    for (const MenuItem& item : menu.items) {
      EXPECT_FALSE(item.command && item.submenu) << item.name;
      // An item outside the file menu adds 100, so a total of 1 proves both that there is a single
      // item and that it is in File1.
      if (item.submenu) uses[*item.submenu] += menu.name == "File1" ? 1 : 100;
    }
  }
  for (const FormatMenu& menu : FormatMenus()) {
    EXPECT_EQ(uses[menu.id], 1) << menu.name;
    // Comparing addresses demands the table's own entry, not an equal copy of it.
    EXPECT_EQ(&FormatMenuFor(menu.id), &menu);
    // The hint shared by the items needs a placeholder for the name of the choice.
    EXPECT_NE(menu.itemHint.find(u8"%s"), std::u8string_view::npos) << menu.name;
  }
  // The enumerators serve as indexes into the list of names, so both must keep the same order. A
  // new character set needs its name at the matching place.
  const auto charsets = ChoiceNames(FormatChoices::kCharsets);
  ASSERT_EQ(charsets.size(), 6u);
  EXPECT_EQ(charsets[static_cast<std::size_t>(Charset::kUtf8Bom)], u8"UTF-8 (BOM 付き)");
  EXPECT_EQ(charsets[static_cast<std::size_t>(Charset::kEucJp)], u8"EUC-JP");
  const auto lineBreaks = ChoiceNames(FormatChoices::kLineBreaks);
  ASSERT_EQ(lineBreaks.size(), 3u);
  EXPECT_EQ(lineBreaks[static_cast<std::size_t>(LineBreak::kCrLf)], u8"CR+LF");
}

// Menus, submenus, the context menu and the toolbar share one set of names. The set drops repeats
// while the count does not, so a single name used twice makes the two differ.
TEST(CommandTableTest, MenusAndToolbarItemsHaveDistinctNames) {
  std::set<std::string_view> names;
  std::size_t count = 0;
  for (const Menu& menu : MainMenus()) {
    names.insert(menu.name);
    for (const MenuItem& item : menu.items) names.insert(item.name);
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
  // Runs along the bar as the expected left edge: an item must begin exactly where the one before
  // it ended, with no gap or overlap.
  int x = kToolbarFirstX;
  for (const ToolItem& item : ToolbarItems()) {
    SCOPED_TRACE(item.name);
    EXPECT_EQ(item.x, x);
    // Separators and the counter carry no command, and a button must have one, which the lookup
    // below depends on.
    EXPECT_EQ(item.command.has_value(), item.kind == ToolKind::kButton);
    if (item.kind == ToolKind::kButton) {
      EXPECT_GE(item.image, 0);
      EXPECT_LT(item.image, kImageCount);
      const int commandImage = CommandFor(*item.command).image;
      // A button shows its command's image; only the print button has one of its own.
      EXPECT_EQ(item.image == commandImage, *item.command != CommandId::kFilePrint);
    }
    // The counter would be advanced by a separator's width here, which has no effect as long as it
    // is the last item, as checked below.
    x += item.kind == ToolKind::kButton ? kToolButtonWidth : kToolSeparatorWidth;
  }
  EXPECT_EQ(ToolbarItems().back().kind, ToolKind::kCounter);
}

}  // namespace
}  // namespace tekpal
