#include "LineBreaks.h"

#include <cstring>

#include "LargeText.h"

namespace tekpal {

namespace {

// Number of lone CRs and lone LFs, each of which needs one byte more.
std::size_t CountLoneBreaks(const char* p, std::size_t n) {
  std::size_t lone = 0;
  for (const char* cr = p; (cr = static_cast<const char*>(std::memchr(cr, '\r', p + n - cr))); ++cr) {
    if (cr + 1 == p + n || cr[1] != '\n') ++lone;
  }
  for (const char* lf = p; (lf = static_cast<const char*>(std::memchr(lf, '\n', p + n - lf))); ++lf) {
    if (lf == p || lf[-1] != '\r') ++lone;
  }
  return lone;
}

}  // namespace

void NormalizeLineBreaks(std::string& text) {
  const std::size_t lone = CountLoneBreaks(text.data(), text.size());
  if (lone == 0) return;
  std::size_t from = text.size();
  ResizeLargeText(text, text.size() + lone);
  std::size_t to = text.size();
  // Fill from the back so the bytes not yet moved are never overwritten.
  while (from > 0) {
    const char c = text[--from];
    if (c == '\n') {
      text[--to] = '\n';
      text[--to] = '\r';
      if (from > 0 && text[from - 1] == '\r') --from;  // the CR of this pair is written already
    } else if (c == '\r') {
      text[--to] = '\n';
      text[--to] = '\r';
    } else {
      text[--to] = c;
    }
  }
}

}  // namespace tekpal
