#pragma once
// The system clipboard as the edit model sees it: document bytes in and out.
// The Qt implementation converts to and from Unicode; tests use a string.
#include <string>

namespace tekpal {

class Clipboard {
 public:
  virtual ~Clipboard() = default;
  virtual bool HasText() const = 0;
  virtual std::string Text() const = 0;             // in the document's encoding, any line breaks
  virtual void SetText(const std::string& bytes) = 0;
};

}  // namespace tekpal
