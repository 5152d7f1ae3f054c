#pragma once
// Every text the program shows the user, in one place, and the pure helpers
// that assemble messages from them.
//
// Texts are UTF-8 and encode to code page 932 byte for byte; "%s" marks where
// a format takes an argument. CR LF inside a text is a line break of the box
// that shows it. The command table's captions and hints live with the table.
// Every helper is O(length of its texts).
#include <initializer_list>
#include <string>
#include <string_view>

#include "Version.h"

namespace tekpal {

// Application, boxes and buttons.
inline constexpr std::string_view kApplicationTitle = "テクパル";
inline constexpr std::string_view kConfirmTitle = "確認";
inline constexpr std::string_view kErrorTitle = "エラー";
inline constexpr std::string_view kYesButton = "はい(&Y)";
inline constexpr std::string_view kNoButton = "いいえ(&N)";
inline constexpr std::string_view kCancelButton = "キャンセル";

// Settings file.
inline constexpr std::string_view kSettingsWriteError = "%s に書き込めません";  // the settings path

// Document files. The open and create errors take the absolute path and the
// system's description of the failure.
inline constexpr std::string_view kOpenError = "ファイル \"%s\". %s は開けません";
inline constexpr std::string_view kCreateError = "ファイル \"%s\". %s を作成できません";
inline constexpr std::string_view kReadError = "ストリームからの読み込みに失敗しました";
inline constexpr std::string_view kWriteError = "ストリームへの書き込みに失敗しました";
inline constexpr std::string_view kOverwriteQuestion = "OK を押すと %s を上書きします。";  // the chosen path
inline constexpr std::string_view kUnnamedDocument = "新規文書";

// File dialogs: what each filter shows, its pattern, and the default extension
// that choosing it sets for the next Save As (empty: none). "*.*" shows what it
// means on the system it comes from, every file: here many names have no dot.
struct FileFilter {
  std::string_view shownAs;
  std::string_view pattern;
  std::string_view defaultExtension;
};
inline constexpr FileFilter kOpenFilter = {"すべてのファイル(*.*)", "*", "rtf"};
inline constexpr FileFilter kSaveFilters[] = {
    {"テキストファイル（*.TXT）", "*.txt", "txt"},
    {"C言語ソースファイル（*.C）", "*.c", "c"},
    {"HTMLファイル（*.HTM）", "*.htm", "htm"},
    {"全てのファイル（*.*）", "*", ""},
};

// Counter and status panels.
inline constexpr std::string_view kCounterValueHint = "総文字数|この文書の総文字(バイト)数を表示しています。";
inline constexpr std::string_view kCounterUnitHint =
    "表示モード|表示モードを切り替えます。（文字・バイト）数";
inline constexpr std::string_view kCharsUnit = " 文字";
inline constexpr std::string_view kBytesUnit = " バイト";
inline constexpr std::string_view kCharsOffsetFormat = " %-3d文字目";
inline constexpr std::string_view kBytesOffsetFormat = " %-3dバイト目";
inline constexpr std::string_view kLineLabel = " 行　";
inline constexpr std::string_view kColumnLabel = " 列   ";

// Names a screen reader reads for controls that show no text of their own.
inline constexpr std::string_view kDocumentName = "本文";
inline constexpr std::string_view kAboutLogoName = "テクパルのロゴ";
// What the status bar's format panel is, for a reader that reads its text as its name.
inline constexpr std::string_view kFormatPanelDescription = "文字コードと改行コード";

// Converting the document to another character set.
inline constexpr std::string_view kUnrepresentableQuestion =
    "『 %s 』 で表せない文字が %s 個あります。\r\n最初の文字は %s 行 %s 列にあります。\r\n\r\n"
    " 表せない文字を「?」にして変換しますか？";  // charset, count, line, column

// Printing.
inline constexpr std::string_view kNoDefaultPrinter = "デフォルト プリンタが存在しません";
inline constexpr std::string_view kPrinterFeatureUnsupported =
    "選択されたプリンタではサポートされていない機能です";
inline constexpr std::string_view kPrinterNotValid = "選択したプリンタは有効ではありません";
inline constexpr std::string_view kPrintingInProgress = "現在印刷中です";
inline constexpr std::string_view kPrintCopyInsertError = "RichEdit での行の挿入エラー";

// Mail.
inline constexpr std::string_view kMailFailed = "メール送信に失敗しました。";

// Find and replace dialog: caption, field labels and buttons (Cancel is kCancelButton).
inline constexpr std::string_view kReplaceDialogCaption = "検索・置換";
inline constexpr std::string_view kFindFieldLabel = "検索する文字列(&N):";
inline constexpr std::string_view kReplaceFieldLabel = "置換後の文字列(&P):";
inline constexpr std::string_view kFindNextButton = "次を検索(&F)";
inline constexpr std::string_view kReplaceButton = "置換して次に(&R)";
inline constexpr std::string_view kReplaceAllButton = "すべて置換(&A)";

// About box.
inline constexpr std::string_view kAboutCaption = "バージョン情報";
inline constexpr std::string_view kAboutVersion = "バージョン　" TEKPAL_VERSION;
inline constexpr std::string_view kAboutNotice = "フリーソフトウェア";
inline constexpr std::string_view kAboutComments =
    "  超簡単・超軽量     テキストエディタ　気軽にお使い下さい";

// Fills each "%s" of `format` with the next of `args`; a "%s" beyond the
// arguments stays as it is.
std::string FormatText(std::string_view format, std::initializer_list<std::string_view> args);

// The error box's text: `message` with "." appended, unless it is empty or
// ends in "." or in a single-byte character below "." (a control character,
// blank or one of !"#$%&'()*+,-). A double-byte character never counts as
// one: no byte of a multi-byte character is below 0x2E, neither in UTF-8 nor
// in code page 932, whose second bytes start at 0x40.
std::string ErrorBoxText(std::string_view message);

// The system's description of a failure without its trailing blanks, control
// characters and full stops.
std::string_view TrimSystemDescription(std::string_view description);

// The close query: "『 name 』 は保存されていません。", an empty line, " 保存しますか？".
std::string CloseQuestion(std::string_view documentName);

// The question before a conversion that turns `count` characters into "?":
// the target's name, the count, and where the first one is, its display line
// (`line` from 0, shown from 1) and byte column (from 0) as panel 2 shows them.
std::string UnrepresentableQuestion(std::string_view charsetName, long long count, long long line, long long column);

// Notices of find and replace; the texts are the find and replacement fields.
std::string NotFoundNotice(std::string_view findText);
std::string AbsentNotice(std::string_view findText);
std::string ReplacedNotice(long long count, std::string_view findText, std::string_view replaceText);

}  // namespace tekpal
