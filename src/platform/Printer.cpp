#include "Printer.h"

namespace tekpal {

namespace {
constexpr long long kTwipsPerInch = 1440;
}

PageRect PageRectOf(const PrintableArea& area) {
  return {static_cast<int>(area.width * kTwipsPerInch / area.dpiX),
          static_cast<int>(area.height * kTwipsPerInch / area.dpiY)};
}

void PrintText(Printer& printer, const QString& title, const QString& text) {
  printer.BeginJob(title);
  const PageRect page = PageRectOf(printer.Area());
  for (qsizetype from = 0;;) {
    const qsizetype next = printer.FormatPage(text, from, page);
    // -1 (failure) or no progress ends the loop as the end of the text does.
    if (next <= from || next >= text.size()) break;
    printer.NewPage();
    from = next;
  }
  printer.EndJob();
}

}  // namespace tekpal
