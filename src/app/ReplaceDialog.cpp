/*
 * Builds the find/replace window and turns its two fields into bytes of the document's encoding.
 * Edits pass through a shared validator, while button clicks leave as signals, so the searching
 * itself is done by whoever connects to them. The encoding is asked for through a callback at each
 * measurement or read, so the dialog follows a change of it. position_ links closing and opening:
 * done() records where the frame stood and Execute() puts it back there.
 */
#include "ReplaceDialog.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QValidator>
#include <QVBoxLayout>

#include <utility>

#include "Messages.h"
#include "TextCodec.h"
#include "Utf8Text.h"
#include "WindowFrame.h"

namespace tekpal {

namespace {

// Keeps a field within kMaxTextBytes encoded bytes. What an edit inserted
// stands just before the cursor, so an edit that overflows loses the end of
// its insertion; the text after the cursor stays whole.
class ByteLimitValidator : public QValidator {
 public:
  ByteLimitValidator(QObject* parent, const std::function<Encoding()>& encoding)
      : QValidator(parent), encoding_(encoding) {}

  State validate(QString& input, int& pos) const override {
    // The text after the cursor is charged first, and what is left is for the text before it. With
    // single-byte characters, pasting "abcd" at the end of 253 gives pos 257 and budget 255, so
    // kept stops at 255 and "cd" goes.
    const qsizetype budget = ReplaceDialog::kMaxTextBytes - Bytes(input.sliced(pos));
    // The text after the cursor can be too long by itself once the encoding has changed; Invalid
    // makes the field refuse the edit.
    if (budget < 0) return Invalid;
    // Each character encodes to at least one byte: at most `budget` characters are read.
    qsizetype kept = 0;
    for (qsizetype used = 0; kept < pos;) {
      // A surrogate pair is measured and kept as one, so the cut cannot leave half a character.
      const qsizetype length = input.at(kept).isHighSurrogate() && kept + 1 < pos ? 2 : 1;
      used += Bytes(input.sliced(kept, length));
      if (used > budget) break;
      kept += length;
    }
    input.remove(kept, pos - kept);
    // The field takes back both text and cursor, so pos must follow the cut.
    pos = static_cast<int>(kept);
    return Acceptable;
  }

 private:
  qsizetype Bytes(const QString& text) const {
    return static_cast<qsizetype>(ToDocumentBytes(text, encoding_()).size());
  }

  const std::function<Encoding()>& encoding_;  // the dialog's
};

}  // namespace

ReplaceDialog::ReplaceDialog(QWidget* parent, std::function<Encoding()> encoding)
    : QDialog(parent), encoding_(std::move(encoding)) {
  setObjectName(QStringLiteral("ReplaceDialog1"));
  setWindowTitle(Utf8(kReplaceDialogCaption));
  setModal(false);

  // The validator keeps a reference, so it must get the member: the parameter has been moved from.
  auto* validator = new ByteLimitValidator(this, encoding_);
  findField_ = new QLineEdit(this);
  replaceField_ = new QLineEdit(this);
  auto* fields = new QGridLayout;
  for (QLineEdit* field : {findField_, replaceField_}) {
    field->setValidator(validator);
    field->setMinimumWidth(220);
  }
  const std::pair<std::u8string_view, QLineEdit*> rows[] = {{kFindFieldLabel, findField_},
                                                            {kReplaceFieldLabel, replaceField_}};
  for (int row = 0; row < 2; ++row) {
    auto* label = new QLabel(Utf8(rows[row].first), this);
    label->setTextFormat(Qt::PlainText);
    label->setBuddy(rows[row].second);
    fields->addWidget(label, row, 0);
    fields->addWidget(rows[row].second, row, 1);
  }
  // The empty third row takes spare height, which keeps both fields at the top.
  fields->setRowStretch(2, 1);

  findNext_ = new QPushButton(Utf8(kFindNextButton), this);
  replace_ = new QPushButton(Utf8(kReplaceButton), this);
  replaceAll_ = new QPushButton(Utf8(kReplaceAllButton), this);
  auto* cancel = new QPushButton(Utf8(kCancelButton), this);
  findNext_->setDefault(true);
  auto* buttons = new QVBoxLayout;
  for (QPushButton* button : {findNext_, replace_, replaceAll_, cancel}) buttons->addWidget(button);
  buttons->addStretch(1);

  auto* layout = new QHBoxLayout(this);
  layout->addLayout(fields, 1);
  layout->addLayout(buttons);

  // Run once by hand because textChanged reports only later changes, and the field starts empty.
  const auto followFindField = [this] {
    for (QPushButton* button : {findNext_, replace_, replaceAll_}) button->setEnabled(!findField_->text().isEmpty());
  };
  followFindField();
  connect(findField_, &QLineEdit::textChanged, this, followFindField);
  connect(findNext_, &QPushButton::clicked, this, &ReplaceDialog::findRequested);
  connect(replace_, &QPushButton::clicked, this, [this] { emit replaceRequested(false); });
  connect(replaceAll_, &QPushButton::clicked, this, [this] { emit replaceRequested(true); });
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  RequestFrameExtents(*this);  // so that the dialog is placed by its frame
}

std::string ReplaceDialog::FindText() const { return ToDocumentBytes(findField_->text(), encoding_()); }
std::string ReplaceDialog::ReplaceText() const { return ToDocumentBytes(replaceField_->text(), encoding_()); }

void ReplaceDialog::SetPosition(QPoint topLeft) {
  // A drag by the user does not update position_, so repeating the same point leaves a dragged
  // dialog where it is. An unset position_ equals no point, so the first call gets through.
  if (position_ == topLeft) return;
  position_ = topLeft;
  if (isVisible()) MoveFrameTo(topLeft);
}

// The dialog's frame, not its client, at `topLeft`.
void ReplaceDialog::MoveFrameTo(QPoint topLeft) { PlaceByFrame(*this, QRect(topLeft, OuterRect(*this).size())); }

void ReplaceDialog::Execute() {
  if (!isVisible()) {
    // Without a position yet, placement is left to the toolkit.
    if (position_) MoveFrameTo(*position_);
    show();
  }
  raise();
  activateWindow();
}

// Cancel, Esc and the close box all end here.
void ReplaceDialog::done(int result) {
  // Read before QDialog::done hides the window, while the frame is still on screen.
  position_ = OuterRect(*this).topLeft();
  QDialog::done(result);
}

}  // namespace tekpal
