/*
 * Moves document bytes to and from the system clipboard, reading the encoding afresh in each call
 * and keeping no clipboard content of its own.
 */
#include "QtClipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include <utility>

#include "TextCodec.h"

namespace tekpal {

QtClipboard::QtClipboard(std::function<Encoding()> encoding) : encoding_(std::move(encoding)) {}

// The encoding's numeric value is the index, so the table must keep the order of the enumerators.
const char* QtClipboard::Mime() const { return kDocumentBytesMimes[static_cast<int>(encoding_())]; }

bool QtClipboard::HasText() const {
  const QMimeData* data = QGuiApplication::clipboard()->mimeData();
  return data != nullptr && (data->hasFormat(Mime()) || data->hasText());
}

std::string QtClipboard::Text() const {
  const QMimeData* data = QGuiApplication::clipboard()->mimeData();
  if (data == nullptr) return {};
  if (data->hasFormat(Mime())) {
    const QByteArray bytes = data->data(Mime());
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
  }
  // Bytes copied under another encoding also end here, since their private format has a different
  // name.
  return ToDocumentBytes(data->text(), encoding_());
}

void QtClipboard::SetText(const std::string& bytes) {
  // CR LF is replaced before lone CR; the other order would turn each pair into two line breaks.
  auto* data = new QMimeData;
  // Other programs take LF line breaks, whatever the document's; the exact
  // bytes go in the private format.
  data->setText(
      FromDocumentBytes(bytes, encoding_()).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n'));
  data->setData(Mime(), QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
  QGuiApplication::clipboard()->setMimeData(data);  // the clipboard takes ownership
}

}  // namespace tekpal
