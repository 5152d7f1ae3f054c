/*
 * Holds the main window's commands, menus and toolbar as constant tables and hands them out as
 * spans or references. Menu items and toolbar buttons carry a command id, which CommandFor turns
 * into a row by plain indexing; format submenus go the same way through FormatMenuFor. Row order
 * is therefore part of the contract, and static_asserts check it at compile time. Menus refer to
 * their items by span, so the item arrays come first. The hint functions cut the stored texts on
 * demand.
 */
#include "CommandTable.h"

#include <array>

namespace tekpal {

namespace {

using enum CommandId;
using enum CommandKind;

// Rows must follow CommandId, as the position is the lookup key: a new command takes its row at
// the place its id has in the enum. No two rows share a shortcut character; nothing here checks
// that, so compare a new one with the rows in the table.
constexpr std::array kCommands = std::to_array<Command>({
    {kFileNew1, "FileNew1", u8"新規作成(&N)", u8"新規|新規に文書を作成します。", 'N', 6, kHandler},
    {kFileOpen1, "FileOpen1", u8"開く(&O)", u8"開く|ファイルを開きます。", 'O', 7, kHandler},
    {kFileSave1, "FileSave1", u8"上書き保存(&S)", u8"保存|現在の文書を保存します。", 'S', 8, kHandler},
    {kFileSaveAs1, "FileSaveAs1", u8"名前をつけて保存(&A)...", u8"別名保存|この文書に新しく名前を付けて保存します。",
     '\0', kNoImage, kHandler},
    {kFileSend1, "FileSend1", u8"送信(&D)...", u8"送信|この文書を電子メールで送ります。", '\0', 15, kHandler},
    {kFileExit1, "FileExit1", u8"終了(&X)", u8"終了|このソフトを終了します。", '\0', kNoImage, kHandler},
    {kEditCut1, "EditCut1", u8"切り取り(&T)", u8"切り取り|選択部分を削除しクリップボードに転送します。", 'X', 0,
     kStandardCut},
    {kEditCopy1, "EditCopy1", u8"コピー(&C)", u8"コピー|選択部分をコピーしクリップボードに送ります。", 'C', 1,
     kStandardCopy},
    {kEditPaste1, "EditPaste1", u8"貼り付け(&P)", u8"貼り付け|クリップボードの内容をカーソル位置に挿入します。", 'V', 2,
     kStandardPaste},
    {kHelpAbout1, "HelpAbout1", u8"バージョン情報(&A)...", u8"バージョン情報を表示します。", '\0', kNoImage, kHandler},
    {kFilePrint, "FilePrint", u8"印刷(&P)", u8"印刷|この文書を印刷します。", 'P', kNoImage, kHandler},
    {kEditUndo, "EditUndo", u8"レスキュー", u8"レスキュー|１回前の操作状態に戻します。", 'U', 16, kHandler},
    {kEditReplace, "EditReplace", u8"検索・置換", u8"検索・置換|文字列を検索・置換します。", '\0', 13, kHandler},
    {kEditSelectAll, "EditSelectAll", u8"全てを選択", u8"全てを選択|この文書の文字列全てを選択状態にします。", 'A', 10,
     kHandler},
    {kViewMarks1, "ViewMarks1", u8"記号を表示(&M)", u8"記号を表示|全角空白・タブ・改行を記号で表示します。", '\0',
     kNoImage, kCheck},
    {kViewZoomIn1, "ViewZoomIn1", u8"拡大(&I)", u8"拡大|文字を大きく表示します。", '+', kNoImage, kHandler},
    {kViewZoomOut1, "ViewZoomOut1", u8"縮小(&O)", u8"縮小|文字を小さく表示します。", '-', kNoImage, kHandler},
    {kViewZoomReset1, "ViewZoomReset1", u8"標準の大きさ(&R)", u8"標準の大きさ|文字を標準の大きさで表示します。", '0',
     kNoImage, kHandler},
    {kFileManuscriptPrint1, "FileManuscriptPrint1", u8"原稿用紙で印刷(&G)...",
     u8"原稿用紙で印刷|この文書を原稿用紙の升目に収めて印刷します。", '\0', kNoImage, kHandler},
    {kFileManuscriptCounts1, "FileManuscriptCounts1", u8"原稿の文字数(&M)...",
     u8"原稿の文字数|この文書の原稿用紙での枚数と文字数の内訳を表示します。", '\0', kNoImage, kHandler},
    {kViewVertical1, "ViewVertical1", u8"縦書き(&T)", u8"縦書き|文書を右から左へ縦の列に書いて表示します。", '\0',
     kNoImage, kCheck},
});

using enum FormatMenuId;

// Kept in FormatMenuId order for FormatMenuFor. Two submenus list the same character sets and
// differ in id and texts, so the id is what tells converting from reopening.
constexpr std::array kFormatMenus = std::to_array<FormatMenu>({
    {kFileCharset, "FileCharset1", u8"文字コード", u8"文字コード|この文書の文字コードを変換します。",
     FormatChoices::kCharsets, u8"この文書を %s に変換します。"},
    {kFileLineBreak, "FileLineBreak1", u8"改行コード", u8"改行コード|この文書の改行をすべて変換します。",
     FormatChoices::kLineBreaks, u8"この文書の改行をすべて %s にします。"},
    {kFileReopen, "FileReopen1", u8"文字コードを指定して開き直す",
     u8"開き直す|このファイルを指定した文字コードで開き直します。", FormatChoices::kCharsets,
     u8"このファイルを %s として開き直します。"},
});

// Collects the rows' names in an array of the same length and order, so an index into the names is
// also an index into the table they came from.
template <std::size_t N, class Row>
constexpr std::array<std::u8string_view, N> NamesOf(const std::array<Row, N>& rows) {
  std::array<std::u8string_view, N> names{};
  for (std::size_t i = 0; i < N; ++i) names[i] = rows[i].name;
  return names;
}
// Kept as arrays with static storage, since ChoiceNames returns spans of them.
constexpr auto kCharsetNames = NamesOf(kCharsets);
constexpr auto kLineBreakNames = NamesOf(kLineBreaks);

// A menu separator, and a toolbar item that runs no command.
constexpr std::optional<CommandId> kNoCommand;

// A format submenu has no command either, so a missing command alone does not mark a separator;
// the submenu member has to be empty too.
constexpr std::array kFileItems = std::to_array<MenuItem>({
    {"FileNewItem", kFileNew1},
    {"FileOpenItem", kFileOpen1},
    {"FileSaveItem", kFileSave1},
    {"FileSaveAsItem", kFileSaveAs1},
    {"N16", kNoCommand},
    {"FileCharsetItem", kNoCommand, kFileCharset},
    {"FileLineBreakItem", kNoCommand, kFileLineBreak},
    {"FileReopenItem", kNoCommand, kFileReopen},
    {"N1", kNoCommand},
    {"FileSendItem", kFileSend1},
    {"N2", kNoCommand},
    {"P1", kFilePrint},
    {"ManuscriptPrintItem", kFileManuscriptPrint1},
    {"ManuscriptCountsItem", kFileManuscriptCounts1},
    {"N3", kNoCommand},
    {"FileExitItem", kFileExit1},
});

// The names do not show the kind of an item: N4, N7 and N9 run commands, while N5, N6 and N8 are
// separators.
constexpr std::array kEditItems = std::to_array<MenuItem>({
    {"N4", kEditUndo},
    {"N5", kNoCommand},
    {"CutItem", kEditCut1},
    {"CopyItem", kEditCopy1},
    {"PasteItem", kEditPaste1},
    {"N6", kNoCommand},
    {"N7", kEditReplace},
    {"N8", kNoCommand},
    {"N9", kEditSelectAll},
});

constexpr std::array kViewItems = std::to_array<MenuItem>({
    {"ViewVerticalItem", kViewVertical1},
    {"ViewMarksItem", kViewMarks1},
    {"N17", kNoCommand},
    {"ViewZoomInItem", kViewZoomIn1},
    {"ViewZoomOutItem", kViewZoomOut1},
    {"ViewZoomResetItem", kViewZoomReset1},
});

constexpr std::array kHelpItems = std::to_array<MenuItem>({
    {"HelpAboutItem", kHelpAbout1},
});

// Offers the same commands in the same order as kEditItems, under item names of its own. The lists
// are separate, so an entry added to one does not reach the other.
constexpr std::array kPopupItems = std::to_array<MenuItem>({
    {"N10", kEditUndo},
    {"N11", kNoCommand},
    {"Cut1", kEditCut1},
    {"Copy1", kEditCopy1},
    {"Paste1", kEditPaste1},
    {"N12", kNoCommand},
    {"N13", kEditReplace},
    {"N14", kNoCommand},
    {"N15", kEditSelectAll},
});

// Each items span points into an array above, which needs static storage for that.
constexpr std::array kMainMenus = std::to_array<Menu>({
    {"File1", u8"ファイル(&F)", u8"ファイル関連の機能です。", kFileItems},
    {"Edit1", u8"編集(&E)", u8"編集関連の機能です。", kEditItems},
    {"View1", u8"表示(&V)", u8"表示関連の機能です。", kViewItems},
    {"Help1", u8"ヘルプ(&H)", u8"ヘルプ関連のトピックです。", kHelpItems},
});

constexpr Menu kContextMenu{"PopupMenu1", u8"", u8"", kPopupItems};

using enum ToolKind;

// Each x is the previous one plus that item's width: 5 + 23 = 28 after a button, 74 + 8 = 82 after
// a separator. The numbers are written out, so inserting or removing an item means shifting every
// x after it.
constexpr std::array kToolbarItems = std::to_array<ToolItem>({
    {"ToolButton9", 5, kButton, kFileNew1, 6},
    {"ToolButton1", 28, kButton, kFileOpen1, 7},
    {"ToolButton2", 51, kButton, kFileSave1, 8},
    {"ToolButton3", 74, kSeparator, kNoCommand, kNoImage},
    {"ToolButton7", 82, kButton, kFileSend1, 15},
    {"ToolButton8", 105, kSeparator, kNoCommand, kNoImage},
    {"ToolButton10", 113, kButton, kFilePrint, 14},
    {"ToolButton11", 136, kSeparator, kNoCommand, kNoImage},
    {"ToolButton12", 144, kButton, kEditUndo, 16},
    {"ToolButton13", 167, kSeparator, kNoCommand, kNoImage},
    {"Cut", 175, kButton, kEditCut1, 0},
    {"Copy", 198, kButton, kEditCopy1, 1},
    {"Paste", 221, kButton, kEditPaste1, 2},
    {"ToolButton15", 244, kSeparator, kNoCommand, kNoImage},
    {"ToolButton14", 252, kButton, kEditReplace, 13},
    {"ToolButton17", 275, kSeparator, kNoCommand, kNoImage},
    {"ToolButton16", 283, kButton, kEditSelectAll, 10},
    {"ToolButton18", 306, kSeparator, kNoCommand, kNoImage},
    {"Panel1", 314, kCounter, kNoCommand, kNoImage},
});

// CommandFor indexes the table by id.
constexpr bool InIdOrder() {
  for (std::size_t i = 0; i < kCommands.size(); ++i) {
    if (static_cast<std::size_t>(kCommands[i].id) != i) return false;
  }
  return true;
}
// Stops the build when a row is out of place. The check walks the rows, not the ids, so a new last
// CommandId must be given its row as well.
static_assert(InIdOrder());

constexpr bool FormatMenusInIdOrder() {
  for (std::size_t i = 0; i < kFormatMenus.size(); ++i) {
    if (static_cast<std::size_t>(kFormatMenus[i].id) != i) return false;
  }
  return true;
}
// The same guard for the indexing in FormatMenuFor.
static_assert(FormatMenusInIdOrder());

}  // namespace

std::span<const Command> Commands() { return kCommands; }

// There is no range check: the id must be an enumerator that has a row. The reference stays valid
// throughout the run, as the table is static.
const Command& CommandFor(CommandId id) { return kCommands[static_cast<std::size_t>(id)]; }

// Without a bar, find returns npos and substr then takes the whole text. The result is a view into
// the caller's text and lives no longer than that.
std::u8string_view ShortHint(std::u8string_view hint) { return hint.substr(0, hint.find(u8'|')); }

// Splits at the first bar, so "a|b|c" gives "b|c".
std::u8string_view LongHint(std::u8string_view hint) {
  const auto bar = hint.find(u8'|');
  return bar == std::u8string_view::npos ? hint : hint.substr(bar + 1);
}

// The key must be ASCII, as its one char becomes one UTF-8 unit.
std::u8string ShortcutText(const Command& command) {
  return command.shortcutKey == '\0' ? std::u8string()
                                     : std::u8string(u8"Ctrl+") + static_cast<char8_t>(command.shortcutKey);
}

// FileNew1 gives "新規 (Ctrl+N)"; HelpAbout1, with neither a bar nor a shortcut, gives its whole
// hint.
std::u8string ToolTip(const Command& command) {
  const std::u8string_view shortHint = ShortHint(command.hint);
  if (command.shortcutKey == '\0') return std::u8string(shortHint);
  return std::u8string(shortHint) + u8" (" + ShortcutText(command) + u8")";
}

std::span<const FormatMenu> FormatMenus() { return kFormatMenus; }

const FormatMenu& FormatMenuFor(FormatMenuId id) { return kFormatMenus[static_cast<std::size_t>(id)]; }

// Any value but kCharsets yields the line breaks, so a further FormatChoices value needs a branch
// of its own.
std::span<const std::u8string_view> ChoiceNames(FormatChoices choices) {
  if (choices == FormatChoices::kCharsets) return kCharsetNames;
  return kLineBreakNames;
}

std::span<const Menu> MainMenus() { return kMainMenus; }

const Menu& ContextMenu() { return kContextMenu; }

std::span<const ToolItem> ToolbarItems() { return kToolbarItems; }

}  // namespace tekpal
