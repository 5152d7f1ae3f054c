#include "CommandTable.h"

#include <array>

namespace tekpal {

namespace {

using enum CommandId;
using enum CommandKind;

constexpr std::array kCommands = std::to_array<Command>({
    {kFileNew1, "FileNew1", "新規作成(&N)", "新規|新規に文書を作成します。", 'N', 6, kHandler},
    {kFileOpen1, "FileOpen1", "開く(&O)", "開く|ファイルを開きます。", 'O', 7, kHandler},
    {kFileSave1, "FileSave1", "上書き保存(&S)", "保存|現在の文書を保存します。", 'S', 8, kHandler},
    {kFileSaveAs1, "FileSaveAs1", "名前をつけて保存(&A)...", "別名保存|この文書に新しく名前を付けて保存します。", '\0',
     kNoImage, kHandler},
    {kFileSend1, "FileSend1", "送信(&D)...", "送信|この文書を電子メールで送ります。", '\0', 15, kHandler},
    {kFileExit1, "FileExit1", "終了(&X)", "終了|このソフトを終了します。", '\0', kNoImage, kHandler},
    {kEditCut1, "EditCut1", "切り取り(&T)", "切り取り|選択部分を削除しクリップボードに転送します。", 'X', 0,
     kStandardCut},
    {kEditCopy1, "EditCopy1", "コピー(&C)", "コピー|選択部分をコピーしクリップボードに送ります。", 'C', 1,
     kStandardCopy},
    {kEditPaste1, "EditPaste1", "貼り付け(&P)", "貼り付け|クリップボードの内容をカーソル位置に挿入します。", 'V', 2,
     kStandardPaste},
    {kHelpAbout1, "HelpAbout1", "バージョン情報(&A)...", "バージョン情報を表示します。", '\0', kNoImage, kHandler},
    {kFilePrint, "FilePrint", "印刷(&P)", "印刷|この文書を印刷します。", 'P', kNoImage, kHandler},
    {kEditUndo, "EditUndo", "レスキュー", "レスキュー|１回前の操作状態に戻します。", 'U', 16, kHandler},
    {kEditReplace, "EditReplace", "検索・置換", "検索・置換|文字列を検索・置換します。", '\0', 13, kHandler},
    {kEditSelectAll, "EditSelectAll", "全てを選択", "全てを選択|この文書の文字列全てを選択状態にします。", 'A', 10,
     kHandler},
});

using enum FormatMenuId;

constexpr std::array kFormatMenus = std::to_array<FormatMenu>({
    {kFileCharset, "FileCharset1", "文字コード", "文字コード|この文書の文字コードを変換します。",
     FormatChoices::kCharsets, "この文書を %s に変換します。"},
    {kFileLineBreak, "FileLineBreak1", "改行コード", "改行コード|この文書の改行をすべて変換します。",
     FormatChoices::kLineBreaks, "この文書の改行をすべて %s にします。"},
    {kFileReopen, "FileReopen1", "文字コードを指定して開き直す",
     "開き直す|このファイルを指定した文字コードで開き直します。", FormatChoices::kCharsets,
     "このファイルを %s として開き直します。"},
});

template <std::size_t N, class Row>
constexpr std::array<std::string_view, N> NamesOf(const std::array<Row, N>& rows) {
  std::array<std::string_view, N> names{};
  for (std::size_t i = 0; i < N; ++i) names[i] = rows[i].name;
  return names;
}
constexpr auto kCharsetNames = NamesOf(kCharsets);
constexpr auto kLineBreakNames = NamesOf(kLineBreaks);

// A menu separator, and a toolbar item that runs no command.
constexpr std::optional<CommandId> kNoCommand;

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
    {"N3", kNoCommand},
    {"FileExitItem", kFileExit1},
});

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

constexpr std::array kHelpItems = std::to_array<MenuItem>({
    {"HelpAboutItem", kHelpAbout1},
});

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

constexpr std::array kMainMenus = std::to_array<Menu>({
    {"File1", "ファイル(&F)", "ファイル関連の機能です。", kFileItems},
    {"Edit1", "編集(&E)", "編集関連の機能です。", kEditItems},
    {"Help1", "ヘルプ(&H)", "ヘルプ関連のトピックです。", kHelpItems},
});

constexpr Menu kContextMenu{"PopupMenu1", "", "", kPopupItems};

using enum ToolKind;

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
static_assert(InIdOrder());

constexpr bool FormatMenusInIdOrder() {
  for (std::size_t i = 0; i < kFormatMenus.size(); ++i) {
    if (static_cast<std::size_t>(kFormatMenus[i].id) != i) return false;
  }
  return true;
}
static_assert(FormatMenusInIdOrder());

}  // namespace

std::span<const Command> Commands() { return kCommands; }

const Command& CommandFor(CommandId id) { return kCommands[static_cast<std::size_t>(id)]; }

std::string_view ShortHint(std::string_view hint) { return hint.substr(0, hint.find('|')); }

std::string_view LongHint(std::string_view hint) {
  const auto bar = hint.find('|');
  return bar == std::string_view::npos ? hint : hint.substr(bar + 1);
}

std::string ShortcutText(const Command& command) {
  return command.shortcutKey == '\0' ? std::string() : std::string("Ctrl+") + command.shortcutKey;
}

std::string ToolTip(const Command& command) {
  const std::string_view shortHint = ShortHint(command.hint);
  if (command.shortcutKey == '\0') return std::string(shortHint);
  return std::string(shortHint) + " (" + ShortcutText(command) + ")";
}

std::span<const FormatMenu> FormatMenus() { return kFormatMenus; }

const FormatMenu& FormatMenuFor(FormatMenuId id) { return kFormatMenus[static_cast<std::size_t>(id)]; }

std::span<const std::string_view> ChoiceNames(FormatChoices choices) {
  if (choices == FormatChoices::kCharsets) return kCharsetNames;
  return kLineBreakNames;
}

std::span<const Menu> MainMenus() { return kMainMenus; }

const Menu& ContextMenu() { return kContextMenu; }

std::span<const ToolItem> ToolbarItems() { return kToolbarItems; }

}  // namespace tekpal
