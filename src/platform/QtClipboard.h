#pragma once
// The system clipboard for the edit model, in the encoding of the document it
// serves (asked of `encoding` at each call). Text goes out twice in one
// QMimeData: as Unicode text for other programs (FromDocumentBytes) and as the
// exact bytes under a private format of that encoding, so copy and paste
// inside the program keep bytes that do not decode. Coming in, the exact bytes
// win when present in the document's encoding; otherwise the Unicode text is
// encoded to it (ToDocumentBytes). Each call is O(size of the clipboard text).
#include <functional>
#include <iterator>

#include "Clipboard.h"
#include "TextFormat.h"

namespace tekpal {

class QtClipboard : public Clipboard {
 public:
  static constexpr const char* kDocumentBytesMime = "application/x-tekpal-cp932";
  // The private formats of the encodings, by Encoding.
  static constexpr const char* kDocumentBytesMimes[] = {kDocumentBytesMime, "application/x-tekpal-euc-jp",
                                                        "application/x-tekpal-utf-8", "application/x-tekpal-iso-2022-jp"};
  static_assert(std::size(kDocumentBytesMimes) == static_cast<std::size_t>(Encoding::kIso2022Jp) + 1,
                "one private format for each Encoding");

  explicit QtClipboard(std::function<Encoding()> encoding);

  bool HasText() const override;
  std::string Text() const override;
  void SetText(const std::string& bytes) override;

 private:
  const char* Mime() const;

  std::function<Encoding()> encoding_;
};

}  // namespace tekpal
