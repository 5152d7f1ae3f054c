#include "QtClipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include "TextCodec.h"

namespace tekpal {

bool QtClipboard::HasText() const {
  const QMimeData* data = QGuiApplication::clipboard()->mimeData();
  return data != nullptr && (data->hasFormat(kDocumentBytesMime) || data->hasText());
}

std::string QtClipboard::Text() const {
  const QMimeData* data = QGuiApplication::clipboard()->mimeData();
  if (data == nullptr) return {};
  if (data->hasFormat(kDocumentBytesMime)) {
    const QByteArray bytes = data->data(kDocumentBytesMime);
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
  }
  return ToDocumentBytes(data->text());
}

void QtClipboard::SetText(const std::string& bytes) {
  auto* data = new QMimeData;
  // Other programs take LF line breaks, whatever the document's; the exact
  // bytes go in the private format.
  data->setText(FromDocumentBytes(bytes).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n'));
  data->setData(kDocumentBytesMime, QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
  QGuiApplication::clipboard()->setMimeData(data);  // the clipboard takes ownership
}

}  // namespace tekpal
