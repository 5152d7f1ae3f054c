#pragma once
// The edit area as a screen reader sees it: an editable text named kDocumentName
// whose characters are the encoding's characters (CharRules.h), each decoded as
// it is shown (TextCodec.h): one UTF-16 unit each for every character of the
// BMP (all of Shift_JIS and EUC-JP; bytes that do not decode read as U+FFFD).
// So an offset is at once a character, a code point and the UTF-16 index the
// AT-SPI bridge passes on unchanged; a UTF-8 character beyond the BMP is one
// offset but two UTF-16 units. A CR LF line break is two
// characters, "\r\n"; a lone LF or CR is one.
//
// Offsets map to bytes through the model's index of shown characters, O(log n)
// each; a query copies and decodes only the text it returns (the whole text
// only when that is asked for). Lines are display lines, the unit the caret
// moves by with Up and Down; words are those of Ctrl+Left/Right (WordStops.h);
// sentences and paragraphs are read as lines.
//
// Edits made through the interface are the user's (undo, the text limit, the
// modified flag), as if typed at the offset.
//
// EditAreaAnnouncer tells the accessibility layer about changes, only while it
// is active: the text events carry the characters replaced and inserted,
// O(edit + log n); the caret and selection events are sent when the view shows
// the selection, once for a run of changes. A change of more than
// kAnnouncedChars characters on either side (a load) is not sent with its text.
#include <QAccessibleWidget>
#include <QString>

#include "TextTypes.h"

namespace tekpal {

class EditArea;

class EditAreaAccessible : public QAccessibleWidget,
                           public QAccessibleTextInterface,
                           public QAccessibleEditableTextInterface {
 public:
  explicit EditAreaAccessible(EditArea* area);

  void* interface_cast(QAccessible::InterfaceType type) override;
  QString text(QAccessible::Text t) const override;
  QAccessible::State state() const override;

  // QAccessibleTextInterface
  void selection(int selectionIndex, int* startOffset, int* endOffset) const override;
  int selectionCount() const override;
  void addSelection(int startOffset, int endOffset) override;
  void removeSelection(int selectionIndex) override;
  void setSelection(int selectionIndex, int startOffset, int endOffset) override;
  int cursorPosition() const override;
  void setCursorPosition(int position) override;
  QString text(int startOffset, int endOffset) const override;
  QString textBeforeOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
                           int* endOffset) const override;
  QString textAfterOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
                          int* endOffset) const override;
  QString textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
                       int* endOffset) const override;
  int characterCount() const override;
  QRect characterRect(int offset) const override;
  int offsetAtPoint(const QPoint& point) const override;
  void scrollToSubstring(int startIndex, int endIndex) override;
  QString attributes(int offset, int* startOffset, int* endOffset) const override;

  // QAccessibleEditableTextInterface
  void deleteText(int startOffset, int endOffset) override;
  void insertText(int offset, const QString& text) override;
  void replaceText(int startOffset, int endOffset, const QString& text) override;

 private:
  struct Span {
    ByteOffset from, to;
  };
  EditArea& Area() const;
  ByteOffset ByteOf(int offset) const;
  int OffsetOf(ByteOffset pos) const;
  // The unit of `boundaryType` holding byte `pos` (< Length()), and its neighbours.
  Span UnitAt(ByteOffset pos, QAccessible::TextBoundaryType boundaryType) const;
  Span UnitBefore(Span unit, QAccessible::TextBoundaryType boundaryType) const;
  Span UnitAfter(Span unit, QAccessible::TextBoundaryType boundaryType) const;
  QString Reply(Span span, int* startOffset, int* endOffset) const;
  void Edit(int startOffset, int endOffset, const QString& text);
};

class EditAreaAnnouncer {
 public:
  static constexpr CharIndex kAnnouncedChars = CharIndex{1} << 20;

  // Installs the accessible factory for edit areas (once per program).
  explicit EditAreaAnnouncer(EditArea& area);

  void TextChanging(ByteOffset from, ByteOffset removed);
  void TextChanged();
  void SelectionShown();

 private:
  EditArea& area_;
  // The change under way: the characters that may read differently after it,
  // from the character `changeStart` (beginning at byte `changeFrom`) to the
  // byte `tailBytes` before the end, which no change reaches.
  bool changing_ = false;
  bool tooLarge_ = false;
  ByteOffset changeFrom_ = 0;
  ByteOffset tailBytes_ = 0;
  CharIndex changeStart_ = 0;
  QString before_;
  // What was last announced; -1: nothing yet.
  CharIndex caret_ = -1;
  CharIndex selectionStart_ = -1, selectionEnd_ = -1;
};

}  // namespace tekpal
