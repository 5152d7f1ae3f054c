#pragma once
// The main window's commands, menus and toolbar as data, so that the window
// builds every action, menu item and button with one loop over these tables.
//
// Commands() holds one row per command, in CommandId order. A hint is stored as
// "short|long": the short part is the tooltip, the long part goes to the status
// bar; a hint without "|" (the About command's, the menu titles') serves as
// both. A command's handler is the window's "<name>Execute", except for the
// three standard edit commands, which act on whichever edit field has the focus.
// Menu items and toolbar buttons refer to commands by id; separators have none.
//
// The File menu's format submenus are rows of FormatMenus(): their items are
// the character sets (kCharsets) or the line-break styles (kLineBreaks) in
// table order, each captioned with its name, and choosing one runs the
// submenu's handler with the item's index.
// Every function here is O(1) or returns a view of static data.
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "TextFormat.h"

namespace tekpal {

enum class CommandId {
  kFileNew1,
  kFileOpen1,
  kFileSave1,
  kFileSaveAs1,
  kFileSend1,
  kFileExit1,
  kEditCut1,
  kEditCopy1,
  kEditPaste1,
  kHelpAbout1,
  kFilePrint,
  kEditUndo,
  kEditReplace,
  kEditSelectAll,
  kViewMarks1,
  kViewZoomIn1,
  kViewZoomOut1,
  kViewZoomReset1,
  kFileManuscriptPrint1,
  kFileManuscriptCounts1,
  kViewVertical1,
};

// What runs a command: a handler of the window, a handler of the window on a
// check item (choosing the item switches its check, then runs the handler,
// which reads it), or a standard edit operation.
enum class CommandKind { kHandler, kCheck, kStandardCut, kStandardCopy, kStandardPaste };

inline constexpr int kNoImage = -1;
inline constexpr int kImageCount = 19;  // pictures 0..18 of the image list

struct Command {
  CommandId id;
  std::string_view name;     // "FileNew1"
  std::u8string_view caption;  // with its access key, as "新規作成(&N)"
  std::u8string_view hint;     // "short|long", or one text serving as both
  char shortcutKey;          // Ctrl plus this key (a capital letter, a digit, '+' or '-'), or '\0' for none
  int image;                 // index into the image list, or kNoImage
  CommandKind kind;
};

std::span<const Command> Commands();
const Command& CommandFor(CommandId id);

// The parts of a hint: before and after its first "|"; the whole text when it has none.
std::u8string_view ShortHint(std::u8string_view hint);
std::u8string_view LongHint(std::u8string_view hint);

// "Ctrl+N" ("Ctrl++" for '+'), or empty for a command without a shortcut.
std::u8string ShortcutText(const Command& command);

// "%s (%s)" with the short hint and the shortcut text, or the bare short hint
// for a command without a shortcut.
std::u8string ToolTip(const Command& command);

enum class FormatMenuId { kFileCharset, kFileLineBreak, kFileReopen };

// What a format submenu lists.
enum class FormatChoices { kCharsets, kLineBreaks };

struct FormatMenu {
  FormatMenuId id;
  std::string_view name;      // "FileCharset1"
  std::u8string_view caption;  // the submenu's title, as "文字コード"
  std::u8string_view hint;     // the title's "short|long" hint
  FormatChoices choices;
  std::u8string_view itemHint;  // an item's hint; "%s" takes the item's name
};

std::span<const FormatMenu> FormatMenus();
const FormatMenu& FormatMenuFor(FormatMenuId id);
// The shown names of the choices, in menu order.
std::span<const std::u8string_view> ChoiceNames(FormatChoices choices);

struct MenuItem {
  std::string_view name;                  // the item's own name, as "FileNewItem" or the separator "N1"
  std::optional<CommandId> command;       // nothing for a separator or a submenu
  std::optional<FormatMenuId> submenu{};  // a format submenu in this place
};

struct Menu {
  std::string_view name;     // "File1", or "PopupMenu1" for the right-click menu
  std::u8string_view caption;  // the title in the menu bar; empty for the right-click menu
  std::u8string_view hint;     // the title's own hint; empty for the right-click menu
  std::span<const MenuItem> items;
};

// The menu bar's menus from left to right.
std::span<const Menu> MainMenus();
// The edit area's right-click menu.
const Menu& ContextMenu();

enum class ToolKind { kButton, kSeparator, kCounter };

inline constexpr int kToolbarFirstX = 5;
inline constexpr int kToolButtonWidth = 23;
inline constexpr int kToolButtonHeight = 22;
inline constexpr int kToolButtonY = 2;
inline constexpr int kToolSeparatorWidth = 8;

struct ToolItem {
  std::string_view name;  // "ToolButton9", "Cut", "Panel1"
  int x;                  // left edge on the toolbar
  ToolKind kind;
  std::optional<CommandId> command;  // for a button
  int image;                         // a button's picture (its command's, but the print button's own)
};

// The toolbar from left to right: buttons, separators and the counter panel.
std::span<const ToolItem> ToolbarItems();

}  // namespace tekpal
