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

#include "UiText.h"
#include "Version.h"

namespace tekpal {

// Application, boxes and buttons.
inline constexpr std::u8string_view kApplicationTitle = u8"テクパル";
inline constexpr std::u8string_view kConfirmTitle = u8"確認";
inline constexpr std::u8string_view kErrorTitle = u8"エラー";
inline constexpr std::u8string_view kYesButton = u8"はい(&Y)";
inline constexpr std::u8string_view kNoButton = u8"いいえ(&N)";
inline constexpr std::u8string_view kCancelButton = u8"キャンセル";

// Settings file.
inline constexpr std::u8string_view kSettingsWriteError = u8"%s に書き込めません";  // the settings path

// Document files. The open and create errors take the absolute path and the
// system's description of the failure.
inline constexpr std::u8string_view kOpenError = u8"ファイル \"%s\". %s は開けません";
inline constexpr std::u8string_view kCreateError = u8"ファイル \"%s\". %s を作成できません";
inline constexpr std::u8string_view kReadError = u8"ストリームからの読み込みに失敗しました";
inline constexpr std::u8string_view kWriteError = u8"ストリームへの書き込みに失敗しました";
inline constexpr std::u8string_view kOverwriteQuestion = u8"OK を押すと %s を上書きします。";  // the chosen path
inline constexpr std::u8string_view kUnnamedDocument = u8"新規文書";
// The document's file changed by another program since it was last read or
// written; each takes the file name.
inline constexpr std::u8string_view kChangedOverwriteQuestion =
    u8"『 %s 』 は他のプログラムによって変更されています。\r\n\r\n 上書きして保存しますか？";
inline constexpr std::u8string_view kChangedReopenQuestion =
    u8"『 %s 』 は他のプログラムによって変更されました。\r\n\r\n 読み込み直しますか？";
inline constexpr std::u8string_view kChangedReopenModifiedQuestion =
    u8"『 %s 』 は他のプログラムによって変更されました。\r\n\r\n"
    " 編集中の変更を破棄して読み込み直しますか？";
inline constexpr std::u8string_view kGoneNotice =
    u8"『 %s 』 は削除されたか、移動されています。\r\n\r\n 同じ場所に新しく作成して保存します。";

// File dialogs: what each filter shows, its pattern, and the default extension
// that choosing it sets for the next Save As (empty: none). "*.*" shows what it
// means on the system it comes from, every file: here many names have no dot.
struct FileFilter {
  std::u8string_view shownAs;
  std::u8string_view pattern;
  std::u8string_view defaultExtension;
};
inline constexpr FileFilter kOpenFilter = {u8"すべてのファイル(*.*)", u8"*", u8"rtf"};
inline constexpr FileFilter kSaveFilters[] = {
    {u8"テキストファイル（*.TXT）", u8"*.txt", u8"txt"},
    {u8"C言語ソースファイル（*.C）", u8"*.c", u8"c"},
    {u8"HTMLファイル（*.HTM）", u8"*.htm", u8"htm"},
    {u8"全てのファイル（*.*）", u8"*", u8""},
};

// Counter and status panels.
inline constexpr std::u8string_view kCounterValueHint = u8"総文字数|この文書の総文字(バイト)数を表示しています。";
inline constexpr std::u8string_view kCounterUnitHint = u8"表示モード|表示モードを切り替えます。（文字・バイト）数";
inline constexpr std::u8string_view kCharsUnit = u8" 文字";
inline constexpr std::u8string_view kBytesUnit = u8" バイト";
inline constexpr std::u8string_view kCharsOffsetFormat = u8" %-3d文字目";
inline constexpr std::u8string_view kBytesOffsetFormat = u8" %-3dバイト目";
inline constexpr std::u8string_view kLineLabel = u8" 行　";
inline constexpr std::u8string_view kColumnLabel = u8" 列   ";

// Manuscript counts: the status bar's panel (sheets, then the characters
// without line breaks and blanks), what it is for a screen reader, and its box.
inline constexpr std::u8string_view kManuscriptPanelFormat = u8"原稿 %s 枚  %s 字";
inline constexpr std::u8string_view kSelectionPanelFormat = u8"選択 %s 枚  %s 字";
inline constexpr std::u8string_view kManuscriptPanelDescription = u8"原稿用紙の枚数と、改行と空白を除いた文字数";
inline constexpr std::u8string_view kManuscriptBoxCaption = u8"原稿の文字数";
inline constexpr std::u8string_view kManuscriptWholeHeading = u8"文書全体";
inline constexpr std::u8string_view kManuscriptSelectionHeading = u8"選択範囲";
inline constexpr std::u8string_view kSheetSizeLabel = u8"原稿用紙(&S):";
inline constexpr std::u8string_view kSheetSizeName = u8"%s×%s（%s字詰め）";  // cells, rows, cells × rows
inline constexpr std::u8string_view kCloseButton = u8"閉じる";
inline constexpr std::u8string_view kWithEverythingLabel = u8"文字数（改行・空白を含む）";
inline constexpr std::u8string_view kWithoutLineBreaksLabel = u8"文字数（改行を除く）";
inline constexpr std::u8string_view kJudgedLabel = u8"文字数（改行・空白を除く）";
inline constexpr std::u8string_view kFullWidthLabel = u8"全角文字";
inline constexpr std::u8string_view kHalfWidthLabel = u8"半角文字";
inline constexpr std::u8string_view kParagraphsLabel = u8"段落";
inline constexpr std::u8string_view kRowsLabel = u8"行";
inline constexpr std::u8string_view kSheetsLabel = u8"原稿用紙";
inline constexpr std::u8string_view kSheetsValue = u8"%s 枚（最後の 1 枚は %s 行）";  // sheets, rows of the last

// Printing on manuscript sheets: the preview's caption and its choices.
inline constexpr std::u8string_view kManuscriptPreviewCaption = u8"原稿用紙で印刷";
inline constexpr std::u8string_view kWritingLabel = u8"書き方(&W):";
inline constexpr std::u8string_view kVerticalWriting = u8"縦書き";
inline constexpr std::u8string_view kHorizontalWriting = u8"横書き";
inline constexpr std::u8string_view kGridChoice = u8"升目を印刷(&L)";
inline constexpr std::u8string_view kNameAndNumberChoice = u8"ファイル名とページ番号(&N)";
inline constexpr std::u8string_view kFoldMarkChoice = u8"魚尾(&F)";

// Names a screen reader reads for controls that show no text of their own.
inline constexpr std::u8string_view kDocumentName = u8"本文";
inline constexpr std::u8string_view kAboutLogoName = u8"テクパルのロゴ";
// What the status bar's format panel is, for a reader that reads its text as its name.
inline constexpr std::u8string_view kFormatPanelDescription = u8"文字コードと改行コード";

// Converting the document to another character set.
inline constexpr std::u8string_view kUnrepresentableQuestion =
    u8"『 %s 』 で表せない文字が %s 個あります。\r\n最初の文字は %s 行 %s 列にあります。\r\n\r\n"
    " 表せない文字を「?」にして変換しますか？";  // charset, count, line, column

// Printing.
inline constexpr std::u8string_view kNoDefaultPrinter = u8"デフォルト プリンタが存在しません";
inline constexpr std::u8string_view kPrinterFeatureUnsupported = u8"選択されたプリンタではサポートされていない機能です";
inline constexpr std::u8string_view kPrinterNotValid = u8"選択したプリンタは有効ではありません";
inline constexpr std::u8string_view kPrintingInProgress = u8"現在印刷中です";
inline constexpr std::u8string_view kPrintCopyInsertError = u8"RichEdit での行の挿入エラー";
// A file the PDF printer could not write whole: its absolute path and the system's description.
inline constexpr std::u8string_view kPrintFileWriteError = u8"ファイル \"%s\". %s に書き込めません";

// A large file loading: the status bar while the rest comes in, and the box
// that a command needing the whole text shows while it waits for it.
inline constexpr std::u8string_view kLoadingProgress = u8"読み込み中 %s%";  // percent read
inline constexpr std::u8string_view kLoadingWait = u8"ファイルを最後まで読み込んでいます";
// A load that ended part-way, its text kept as a modified document: the
// absolute path and why (the system's description of the failure, or one of
// the two texts after it).
inline constexpr std::u8string_view kLoadIncomplete =
    u8"ファイル \"%s\" を最後まで読み込めませんでした。%s\r\n\r\n"
    u8"読み込めた部分は変更された文書として残っています。上書き保存では保存先を尋ねます";
inline constexpr std::u8string_view kFileChangedWhileLoading = u8"読み込み中にファイルが変更されました";
inline constexpr std::u8string_view kFileReplacedWhileLoading = u8"読み込み中にファイルが別のファイルに置き換えられました";

// Mail.
inline constexpr std::u8string_view kMailFailed = u8"メール送信に失敗しました。";
inline constexpr std::u8string_view kMailTooLong = u8"本文が長すぎるため、メールソフトに渡せません。";

// Find and replace dialog: caption, field labels and buttons (Cancel is kCancelButton).
inline constexpr std::u8string_view kReplaceDialogCaption = u8"検索・置換";
inline constexpr std::u8string_view kFindFieldLabel = u8"検索する文字列(&N):";
inline constexpr std::u8string_view kReplaceFieldLabel = u8"置換後の文字列(&P):";
inline constexpr std::u8string_view kFindNextButton = u8"次を検索(&F)";
inline constexpr std::u8string_view kReplaceButton = u8"置換して次に(&R)";
inline constexpr std::u8string_view kReplaceAllButton = u8"すべて置換(&A)";

// About box.
inline constexpr std::u8string_view kAboutCaption = u8"バージョン情報";
inline constexpr std::u8string_view kAboutVersion = u8"バージョン　" TEKPAL_VERSION;
inline constexpr std::u8string_view kAboutNotice = u8"フリーソフトウェア";
inline constexpr std::u8string_view kAboutComments = u8"  超簡単・超軽量     テキストエディタ　気軽にお使い下さい";

// Fills each "%s" of `format` with the next of `args`; a "%s" beyond the
// arguments stays as it is.
std::u8string FormatText(std::u8string_view format, std::initializer_list<std::u8string_view> args);

// The error box's text: `message` with "." appended, unless it is empty or
// ends in "." or in a single-byte character below "." (a control character,
// blank or one of !"#$%&'()*+,-). A double-byte character never counts as
// one: no byte of a multi-byte character is below 0x2E, neither in UTF-8 nor
// in code page 932, whose second bytes start at 0x40.
std::u8string ErrorBoxText(std::u8string_view message);

// The system's description of a failure without its trailing blanks, control
// characters and full stops.
std::u8string_view TrimSystemDescription(std::u8string_view description);

// The close query: "『 name 』 は保存されていません。", an empty line, " 保存しますか？".
std::u8string CloseQuestion(std::u8string_view documentName);

// The question before a conversion that turns `count` characters into "?":
// the target's name, the count, and where the first one is, its display line
// (`line` from 0, shown from 1) and byte column (from 0) as panel 2 shows them.
std::u8string UnrepresentableQuestion(std::u8string_view charsetName, long long count, long long line,
                                      long long column);

// Notices of find and replace; the texts are the find and replacement fields.
std::u8string NotFoundNotice(std::u8string_view findText);
std::u8string AbsentNotice(std::u8string_view findText);
std::u8string ReplacedNotice(long long count, std::u8string_view findText, std::u8string_view replaceText);

}  // namespace tekpal
