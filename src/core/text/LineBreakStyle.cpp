/*
 * Finds a text's prevailing line break and rewrites all breaks to one style. Both jobs start from
 * the CountPairs tally, in which a CR LF counts as a CR, an LF and a pair. LineBreakCounter sums
 * tallies over pieces, which must be added in text order, and the whole-text function is that
 * counter fed once.
 */
#include "LineBreakStyle.h"

#include "ByteCount.h"
#include "LargeText.h"

namespace tekpal {

void LineBreakCounter::Add(std::string_view piece) {
  // An empty piece has no front or back, and must leave endsInCr_ standing for the next one.
  if (piece.empty()) return;
  const PairTally tally = CountPairs(piece, '\r', '\n');
  tally_.firsts += tally.firsts;
  tally_.seconds += tally.seconds;
  // "a\r" then "\nb" has no pair within either piece; this adds the one across the seam.
  tally_.pairs += tally.pairs + (endsInCr_ && piece.front() == '\n');
  endsInCr_ = piece.back() == '\r';
}

LineBreak LineBreakCounter::MostCommon(LineBreak whenNone) const {
  const std::size_t crLf = tally_.pairs, cr = tally_.firsts - tally_.pairs, lf = tally_.seconds - tally_.pairs;
  if (crLf + cr + lf == 0) return whenNone;
  if (crLf >= cr && crLf >= lf) return LineBreak::kCrLf;
  return lf >= cr ? LineBreak::kLf : LineBreak::kCr;
}

LineBreak MostCommonLineBreak(std::string_view text, LineBreak whenNone) {
  LineBreakCounter counter;
  counter.Add(text);
  return counter.MostCommon(whenNone);
}
std::string ConvertLineBreaks(std::string_view text, LineBreak to) {
  const std::string_view lineBreak = NameOf(to).bytes;
  const PairTally tally = CountPairs(text, '\r', '\n');
  // For "a\r\nb\n" this gives 1 + 2 - 1 = 2 breaks in 3 bytes, so conversion to CR LF reserves 5 -
  // 3 + 4 = 6 bytes.
  const std::size_t breaks = tally.firsts + tally.seconds - tally.pairs;
  const std::size_t breakBytes = tally.firsts + tally.seconds;
  std::string converted;
  ReserveLarge(converted, text.size() - breakBytes + breaks * lineBreak.size());
  std::size_t start = 0;  // of the bytes not yet copied
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c != '\r' && c != '\n') continue;
    converted.append(text.substr(start, i - start));
    converted.append(lineBreak);
    // Steps over the LF of a CR LF, which would otherwise yield a second break.
    if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    start = i + 1;
  }
  converted.append(text.substr(start));
  return converted;
}

LineBreak DefaultLineBreak(Charset charset) {
  return charset == Charset::kShiftJis ? LineBreak::kCrLf : LineBreak::kLf;
}

}  // namespace tekpal
