#pragma once
// A printer whose dialog answers, failures and page breaks are scripted, and
// which records every call, so the Print command's order and its errors are
// checked without a print system.
#include <QBuffer>
#include <QPdfWriter>
#include <QStringList>
#include <deque>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "Error.h"
#include "Printer.h"

namespace tekpal {

class ScriptedPrinter : public Printer {
 public:
  enum class Step { kBeforeDialog, kAfterOk, kBegin };

  std::deque<bool> answers;                  // the dialog's answers in turn: OK or Cancel
  std::map<Step, std::u8string> failures;    // a step that raises the message
  PrintableArea area{1001, 2001, 300, 600};  // twips 4804 x 4802: both round down
  qsizetype charactersPerPage = 10;
  int failingPage = -1;  // the page (from 0) whose formatting answers -1
  QStringList log;
  QString printed;  // the text every page drew, in order

  bool ExecuteDialog(const QString& documentName) override {
    Raise(Step::kBeforeDialog);
    log << QStringLiteral("dialog ") + documentName;
    if (answers.empty()) throw std::logic_error("the print dialog was not scripted");
    const bool ok = answers.front();
    answers.pop_front();
    if (ok) Raise(Step::kAfterOk);
    return ok;
  }
  void BeginJob(const QString& title) override {
    Raise(Step::kBegin);
    log << QStringLiteral("begin ") + title;
    pages_ = 0;
  }
  PrintableArea Area() const override { return area; }
  qsizetype FormatPage(const QString& text, qsizetype from, const PageRect& page) override {
    log << QStringLiteral("page %1 in %2x%3").arg(from).arg(page.right).arg(page.bottom);
    if (pages_++ == failingPage) return -1;
    printed += text.mid(from, charactersPerPage);
    return std::min(from + charactersPerPage, text.size());
  }
  void NewPage() override { log << QStringLiteral("new page"); }
  void EndJob() override { log << QStringLiteral("end"); }

  // The manuscript preview: each of `manuscriptChoices` in turn is chosen
  // and its pages drawn into a PDF in memory; with none, the request's own
  // choices are drawn once.
  struct ManuscriptChoice {
    SheetSize size;
    ManuscriptPageOptions options;
  };
  std::vector<ManuscriptChoice> manuscriptChoices;
  struct ManuscriptJob {
    QString title;
    SheetSize size;
    ManuscriptPageOptions options;
    int pages;
    QByteArray pdf;
  };
  std::vector<ManuscriptJob> manuscriptJobs;
  void PreviewManuscript(ManuscriptPrintRequest& request) override {
    Raise(Step::kBeforeDialog);
    log << QStringLiteral("manuscript preview ") + request.title;
    std::vector<ManuscriptChoice> choices = manuscriptChoices;
    if (choices.empty()) choices.push_back({request.size, request.options});
    for (const ManuscriptChoice& choice : choices) {
      request.size = choice.size;
      request.options = choice.options;
      QBuffer buffer;
      buffer.open(QIODevice::WriteOnly);
      int pages = 0;
      {
        QPdfWriter pdf(&buffer);
        pdf.setResolution(300);
        pdf.setPageOrientation(choice.options.vertical ? QPageLayout::Landscape : QPageLayout::Portrait);
        pages = request.print(pdf, request.size, request.options);
      }
      manuscriptJobs.push_back({request.title, request.size, request.options, pages, buffer.data()});
    }
  }

 private:
  void Raise(Step step) {
    if (const auto failure = failures.find(step); failure != failures.end()) throw Error(failure->second);
  }
  int pages_ = 0;
};

}  // namespace tekpal
