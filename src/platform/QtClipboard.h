#pragma once
// The system clipboard for the edit model. Text goes out twice in one
// QMimeData: as Unicode text for other programs (FromDocumentBytes) and as the
// exact bytes under kDocumentBytesMime, so copy and paste inside the program
// keep bytes that do not decode. Coming in, the exact bytes win when present;
// otherwise the Unicode text is encoded to code page 932 (ToDocumentBytes).
// Each call is O(size of the clipboard text).
#include "Clipboard.h"

namespace tekpal {

class QtClipboard : public Clipboard {
 public:
  static constexpr const char* kDocumentBytesMime = "application/x-tekpal-cp932";

  bool HasText() const override;
  std::string Text() const override;
  void SetText(const std::string& bytes) override;
};

}  // namespace tekpal
