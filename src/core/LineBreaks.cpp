#include "LineBreaks.h"

#include "ByteCount.h"
#include "LargeText.h"

namespace tekpal {

namespace {

// Number of lone CRs and lone LFs, each of which needs one byte more: the CRs
// and LFs less two for every CR LF pair.
std::size_t CountLoneBreaks(std::string_view text) {
  const PairTally tally = CountPairs(text, '\r', '\n');
  return tally.firsts + tally.seconds - 2 * tally.pairs;
}

}  // namespace

void NormalizeLineBreaks(std::string& text) {
  const std::size_t lone = CountLoneBreaks(text);
  if (lone == 0) return;
  std::size_t from = text.size();
  ResizeLarge(text, text.size() + lone);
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
