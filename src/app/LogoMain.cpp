#include "LogoMain.h"

#include <QAbstractEventDispatcher>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QDropEvent>
#include <QLineEdit>
#include <QMenu>
#include <QStatusTipEvent>
#include <QTimer>
#include <QMimeData>
#include <QPointer>
#include <QProgressDialog>
#include <QSessionManager>
#include <QToolButton>
#include <QVBoxLayout>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cerrno>
#include <new>
#include <utility>
#include <vector>

#include "About.h"
#include "CommandActions.h"
#include "ConvertEncoding.h"
#include "CounterDisplay.h"
#include "EditArea.h"
#include "EditAreaSearchView.h"
#include "EditCommandEnabling.h"
#include "EventHook.h"
#include "Error.h"
#include "FileChangeCheck.h"
#include "FileError.h"
#include "FileName.h"
#include "FormatPanelText.h"
#include "LineBreakStyle.h"
#include "Mail.h"
#include "Menus.h"
#include "MailMessage.h"
#include "NewDocumentFormat.h"
#include "Messages.h"
#include "DocumentFile.h"
#include "LoadedDocument.h"
#include "PrintCopy.h"
#include "Printer.h"
#include "ProfileFile.h"
#include "QtClipboard.h"
#include "ReplaceDialog.h"
#include "Screen.h"
#include "Search.h"
#include "ManuscriptCounts.h"
#include "StatusBar.h"
#include "StatusTexts.h"
#include "TextCodec.h"
#include "ToolBar.h"
#include "NativeName.h"
#include "Utf8Text.h"
#include "WindowFrame.h"

using namespace tekpal;

namespace {

// A dialog filter as Qt takes it: the shown text, then the pattern, which the
// dialog keeps out of sight.
QString DialogFilter(const FileFilter& filter) {
  return Utf8(filter.shownAs) + QStringLiteral(" (") + Utf8(filter.pattern) + QStringLiteral(")");
}

}  // namespace

TTekpalForm::TTekpalForm(Services services) : services_(std::move(services)), richEdit2_(services_.leadBytes) {
  setObjectName(QStringLiteral("TTekpalForm"));
  auto* client = new QWidget(this);
  auto* layout = new QVBoxLayout(client);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  actions_ = CreateCommandActions(this, [this](CommandId id) {
    richEdit1_->EndComposition();  // a composition in progress ends where it was typed before any command runs
    Dispatch([this, id] { Execute(id); });
  });
  const auto choose = [this](FormatMenuId id, std::size_t index) {
    richEdit1_->EndComposition();
    Dispatch([&] { Choose(id, index); });
    ShowDocumentFormat();  // the group checked the item; a refused or failed choice changed nothing
  };
  const auto hint = [this](const QString& text) { ApplicationEvents1Hint(text); };
  menus_ = std::make_unique<Menus>(*menuBar(), actions_, Menus::Callbacks{choose, hint}, this);
  toolBar1_ = new ToolBar(actions_, client);
  richEdit1_ = new EditArea(services_.leadBytes, client);
  richEdit1_->setObjectName(QStringLiteral("RichEdit1"));
  document_ = std::make_unique<LoadedDocument>(
      richEdit1_->Model(), [this](std::string text, Encoding encoding, LineBreak lineBreak) {
        richEdit1_->LoadText(std::move(text), encoding, lineBreak);
      });
  statusBar_ = new StatusBar(client);
  manuscript_ = new ManuscriptCounts(*richEdit1_, services_.settingsPath, [this] { UpdateManuscriptCounts(); }, this);
  connect(statusBar_, &StatusBar::manuscriptPanelClicked, this,
          [this] { Dispatch([this] { FileManuscriptCounts1Execute(); }); });
  layout->addWidget(toolBar1_);
  layout->addWidget(richEdit1_, 1);
  layout->addWidget(statusBar_);
  setCentralWidget(client);
  memo1_ = &toolBar1_->Memo1();
  memo2_ = &toolBar1_->Memo2();
  memo2_->SetTextColor(QColor(kUnitColour.red, kUnitColour.green, kUnitColour.blue));
  for (const auto& [memo, hint] : {std::pair{memo1_, kCounterValueHint}, std::pair{memo2_, kCounterUnitHint}}) {
    memo->setToolTip(Utf8(ShortHint(hint)));
    memo->setAccessibleName(Utf8(ShortHint(hint)));
    memo->setStatusTip(Utf8(LongHint(hint)));
  }
  setFocusProxy(richEdit1_);
  richEdit1_->SetWholeTextWait([this] {
    bool whole = false;
    Dispatch([&] { whole = WaitForLoad(); });
    return whole;
  });
  CreateSearchAndEditing();

  // The one refresh of buttons, counter and caret panels: every change of the
  // caret or the selection, and every load or conversion of the whole text
  // (which puts the caret at 0), raises the event once.
  connect(richEdit1_, &EditArea::selectionChanged, this, [this] { Dispatch([this] { RichEdit1SelectionChange(); }); });
  connect(richEdit1_, &EditArea::zoomWheeled, this,
          [this](bool in) { actions_.at(in ? CommandId::kViewZoomIn1 : CommandId::kViewZoomOut1)->trigger(); });
  for (CounterDisplay* memo : {memo1_, memo2_}) {
    connect(memo, &CounterDisplay::clicked, this, [this] { Dispatch([this] { MemoClick(); }); });
  }
  connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, this,
          &TTekpalForm::ApplicationIdle);
  qApp->installEventFilter(new EventHook({QEvent::Enter, QEvent::Leave, QEvent::MouseMove},
                                         [this] { pointerMoved_ = true; }, this));
  richEdit1_->installEventFilter(new EventHook({QEvent::KeyPress, QEvent::InputMethod},
                                               [this] { lastKey_ = std::chrono::steady_clock::now(); }, this));
  connect(qApp, &QGuiApplication::commitDataRequest, this, [this](QSessionManager& manager) {
    bool canClose = false;
    Dispatch([&] { canClose = FormCloseQuery(); });
    if (!canClose) manager.cancel();
  });

  openDialog_.filters = {DialogFilter(kOpenFilter)};
  openDialog_.defaultSuffix = Utf8(kOpenFilter.defaultExtension);
  for (const FileFilter& filter : kSaveFilters) saveDialog_.filters.append(DialogFilter(filter));
  saveDialog_.defaultSuffix = Utf8(kSaveFilters[0].defaultExtension);

  fileCheck_ = new FileChangeCheck(this);
  outer_ = QRect(QPoint(0, 0), kDesignedOuterSize);
  RequestFrameExtents(*this);  // so that the first show can place the window by its frame
  Dispatch([this] { FormCreate(); });
}

TTekpalForm::~TTekpalForm() {
  document_->StopLoad();  // its thread stops before the window it reports to goes
  Dispatch([this] { FormDestroy(); });
}

EditModel& TTekpalForm::Document() const { return richEdit1_->Model(); }

bool TTekpalForm::Loading() const { return document_->Loading(); }

void TTekpalForm::Dispatch(const std::function<void()>& handler) {
  try {
    handler();
  } catch (const Error& error) {
    services_.dialogs.ShowErrorBox(Utf8(ErrorBoxText(error.Message())));
  } catch (const std::bad_alloc&) {
    // Every edit and load is all or nothing, so the document is whole; the
    // memory the failed step took is free again for the box.
    services_.dialogs.ShowErrorBox(Utf8(ErrorBoxText(TrimSystemDescription(SystemDescription(ENOMEM)))));
  }
}

// --- life of the window ---

void TTekpalForm::FormCreate() {
  const QRect area = services_.screen.WorkArea();
  const WorkArea workArea{area.left(), area.top(), area.left() + area.width(), area.top() + area.height()};
  const WindowBounds current = OuterBounds();
  const StoredSettings settings =
      ReadSettings(ProfileFile(services_.settingsPath), workArea, current.width, current.height);
  SetOuterBounds(ClampWindowPosition(settings.bounds, workArea));
  currentFile_ = {};
  setWindowTitle(Utf8(kCaptionPrefix));
  countInChars_ = true;
  setAcceptDrops(true);
  richEdit2_.SetText(std::string());
  document_->New(NewDocumentFormat(settings.newDocument));
  ShowDocumentFormat();
  ShowView(settings.view);
}

void TTekpalForm::FirstShow() {
  if (shown_) return;
  const QRect outer = CentredOn(services_.screen.Geometry(), outer_.size());
  SetOuterBounds({outer.top(), outer.left(), outer.width(), outer.height()});
  shown_ = true;
  // Shown (laid out, nothing painted yet) before the documents open, so they
  // are wrapped once, at the edit area's real width.
  show();
  Dispatch([this] { FormShow(); });
  richEdit1_->setFocus();
}

void TTekpalForm::FormShow() {
  for (const NativePath& argument : services_.arguments) {
    if (!argument.empty()) OpenDocument(argument);  // an empty argument is no argument
  }
}

void TTekpalForm::WMDropFiles(const NativePath& path) {
  raise();
  activateWindow();
  OpenDocument(path);
}

void TTekpalForm::FileExit1Execute() { close(); }

void TTekpalForm::FormDestroy() {
  ProfileFile settings(services_.settingsPath);
  WriteWindowBounds(settings, OuterBounds());
}

void TTekpalForm::closeEvent(QCloseEvent* event) {
  bool canClose = false;
  Dispatch([&] { canClose = FormCloseQuery(); });
  if (canClose) {
    document_->StopLoad();  // at once, also when a read of the file has stalled
    event->accept();
  } else {
    event->ignore();
  }
}

void TTekpalForm::dragEnterEvent(QDragEnterEvent* event) {
  for (const QUrl& url : event->mimeData()->urls()) {
    if (url.isLocalFile()) {
      event->acceptProposedAction();
      return;
    }
  }
}

// The drop is accepted at once and the file opened afterwards, so the file
// manager does not wait for the open or its error box. The path is the URL's
// bytes, which need not be UTF-8.
void TTekpalForm::dropEvent(QDropEvent* event) {
  for (const QUrl& url : event->mimeData()->urls()) {
    if (!url.isLocalFile()) continue;
    event->acceptProposedAction();
    const NativePath path(QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1()).toStdString());
    richEdit1_->EndComposition();
    QTimer::singleShot(0, this, [this, path] { Dispatch([&] { WMDropFiles(path); }); });
    return;
  }
}

// The outer rectangle, frame included, as the settings file keeps it. Until
// the first show it is the rectangle asked for: the frame is not known yet.
WindowBounds TTekpalForm::OuterBounds() const {
  const QRect outer = shown_ ? OuterRect(*this) : outer_;
  return {outer.top(), outer.left(), outer.width(), outer.height()};
}

// The size applied is at most that of the virtual desktop, and never beyond
// the window system's 16-bit coordinates: a larger window is never seen whole,
// and painting it takes gigabytes.
void TTekpalForm::SetOuterBounds(const WindowBounds& bounds) {
  constexpr int kLargestWindow = 32767;
  const QSize desktop = services_.screen.VirtualDesktop().size();
  outer_ = QRect(bounds.left, bounds.top, std::min({bounds.width, desktop.width(), kLargestWindow}),
                 std::min({bounds.height, desktop.height(), kLargestWindow}));
  PlaceByFrame(*this, outer_);
}

// --- documents ---

// All or nothing: a file that cannot be read or held leaves the document,
// its format, caption, CurrentFile and modified flag as they were. The
// character set is detected unless `chosen`. A file longer than the load's
// first piece shows that piece at once and takes the rest as it comes in
// (TakeLoaded); the counter and the caret and format panels stay blank until
// it is all there. A load that ends part-way keeps its text (LoadedDocument.h).
void TTekpalForm::OpenDocument(const NativePath& path, std::optional<Charset> chosen) {
  NativePath file = path;
  const QString caption = Utf8(kCaptionPrefix) + NativeName(FileName(path));
  std::unique_ptr<LoadSource> source =
      services_.openFile ? services_.openFile(path) : OpenLoadSource(path, MaxFileBytes());
  auto load = std::make_unique<DocumentLoad>(std::move(source), path, NewDocumentFormat().charset, chosen,
                                             [this] { PostTakeLoaded(); });
  const std::optional<FileIdentity> identity = load->Identity();
  document_->Open(std::move(load));
  Document().SetTextLimit(EditModel::kRaisedTextLimit);
  setWindowTitle(caption);
  currentFile_ = std::move(file);
  RecordFile(identity);
  Document().SetModified(false);
  ShowDocumentFormat();
  if (Loading()) ShowLoadProgress();  // the counter and the caret panels are blank until the rest is in
}

void TTekpalForm::PostTakeLoaded() {
  if (takePosted_.exchange(true)) return;
  QMetaObject::invokeMethod(
      this,
      [this] {
        takePosted_ = false;
        Dispatch([this] { TakeLoaded(); });
      },
      Qt::QueuedConnection);
}

void TTekpalForm::TakeLoaded() {
  // Keys come first: while they keep coming the rest waits (the reading
  // thread with it), so that typing far from the end does not move the text
  // after the caret for every piece that comes.
  constexpr auto kKeysRest = std::chrono::milliseconds(300);
  const auto now = std::chrono::steady_clock::now();
  if (!waitingForLoad_ && Loading() && now < lastKey_ + kKeysRest) {
    const auto rest = std::chrono::duration_cast<std::chrono::milliseconds>(lastKey_ + kKeysRest - now);
    QTimer::singleShot(rest + std::chrono::milliseconds(1), this, [this] { Dispatch([this] { TakeLoaded(); }); });
    return;
  }
  if (!Loading()) return;
  // A few milliseconds of pieces a turn of the event loop: keys and painting
  // wait no longer than that, and the turns' own cost is paid a few times a
  // megabyte, not for every piece.
  constexpr auto kTurn = std::chrono::milliseconds(8);
  bool more = false;
  try {
    more = document_->Take(now + kTurn);
  } catch (...) {
    LoadEnded();
    throw;
  }
  if (Loading()) {
    ShowLoadProgress();
    if (more && !waitingForLoad_) PostTakeLoaded();  // the rest in a later pass of the event loop
  } else {
    LoadEnded();
  }
}

void TTekpalForm::LoadEnded() {
  ShowDocumentFormat();
  RichEdit1SelectionChange();
}

bool TTekpalForm::WaitForLoad() {
  if (!Loading()) return true;
  QProgressDialog progress(Utf8(kLoadingWait), Utf8(kCancelButton), 0, 100, this);
  progress.setWindowModality(Qt::WindowModal);
  progress.setMinimumDuration(0);
  progress.setAutoReset(false);
  // Cancel, Escape and the box's close box give the command up.
  bool cancelled = false;
  const auto cancel = [&cancelled] { cancelled = true; };
  connect(&progress, &QProgressDialog::canceled, this, cancel);
  connect(&progress, &QDialog::rejected, this, cancel);
  // Pieces are taken as they come, the box and the window repainting between.
  waitingForLoad_ = true;
  const auto waiting = [&] { return Loading() && !cancelled; };
  while (waiting()) {
    progress.setValue(document_->PercentTaken());  // which may run the events that came meanwhile
    if (!waiting()) break;
    Dispatch([this] { TakeLoaded(); });
    if (waiting()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  }
  waitingForLoad_ = false;
  return !cancelled && document_->Whole();
}

void TTekpalForm::ShowLoadProgress() {
  statusBar_->SetPanelText(2, Utf8(FormatText(kLoadingProgress, {NumberText(document_->PercentTaken())})));
}

TextFormat TTekpalForm::NewDocumentFormat(std::optional<TextFormat> remembered) const {
  return remembered.value_or(TextFormat{services_.localeCharset, DefaultLineBreak(services_.localeCharset)});
}

TextFormat TTekpalForm::NewDocumentFormat() const {
  return NewDocumentFormat(ReadNewDocumentFormat(ProfileFile(services_.settingsPath)));
}

// The format panel, the checked items of the format submenus, and whether
// there is a file to open again.
void TTekpalForm::ShowDocumentFormat() {
  const TextFormat format = document_->Format();
  statusBar_->SetPanelText(StatusBar::kFormatPanel, Loading() ? QString() : FormatPanelText(format));
  for (const tekpal::FormatMenu& menu : FormatMenus()) {
    const std::size_t index = menu.choices == FormatChoices::kCharsets ? static_cast<std::size_t>(format.charset)
                                                                      : static_cast<std::size_t>(format.lineBreak);
    menus_->FormatAction(menu.id, index)->setChecked(true);
  }
  menus_->FormatMenu(FormatMenuId::kFileReopen).menuAction()->setEnabled(!currentFile_.empty());
}

void TTekpalForm::FileNew1Execute() {
  currentFile_ = {};
  RecordFile({});
  setWindowTitle(Utf8(kCaptionPrefix));
  document_->New(NewDocumentFormat());
  ShowDocumentFormat();
}

void TTekpalForm::FileOpen1Execute() {
  const auto answer = services_.dialogs.AskOpenFile(openDialog_);
  if (!answer) return;
  openDialog_.path = answer->path;
  openDialog_.filterIndex = answer->filterIndex;
  OpenDocument(answer->path);
}

void TTekpalForm::SaveTo(const NativePath& path) {
  std::vector<std::string_view> pieces;
  Document().ForEachPiece([&](std::string_view piece) { pieces.push_back(piece); });
  WriteDocumentFile(path, pieces, document_->Format().charset);
}

bool TTekpalForm::FileSave1Execute() {
  if (!WaitForLoad()) return false;
  // A text that is not all of its file goes where the user says, not over it.
  if (!IsNamed(currentFile_) || !document_->Whole()) return FileSaveAs1Execute();
  if (!FileSaveQuery()) return false;
  try {
    SaveTo(currentFile_);
  } catch (...) {
    // What a failed save left (a file it may have touched) is no change by another program.
    if (std::optional<FileIdentity> left = IdentityAt(currentFile_)) RecordFile(std::move(left));
    throw;
  }
  RecordFile(IdentityAt(currentFile_));
  Document().SetModified(false);
  return true;
}

bool TTekpalForm::FileSaveAs1Execute() {
  if (!WaitForLoad()) return false;
  const auto answer = services_.dialogs.AskSaveFile(saveDialog_);
  if (!answer) return false;
  saveDialog_.path = answer->path;
  saveDialog_.filterIndex = answer->filterIndex;
  struct stat info {};
  if (::stat(answer->path.c_str(), &info) == 0 && !S_ISDIR(info.st_mode)) {
    const QString path = NativeName(answer->path);
    const QString question = Utf8(FormatText(kOverwriteQuestion, {InterfaceText(path)}));
    if (services_.dialogs.Confirm(question) != Dialogs::Answer::kYes) return false;
  }
  if (answer->filterIndex >= 1 && answer->filterIndex <= 4) {
    saveDialog_.defaultSuffix = Utf8(kSaveFilters[answer->filterIndex - 1].defaultExtension);
  }
  SaveTo(answer->path);
  document_->Saved();
  currentFile_ = answer->path;
  RecordFile(IdentityAt(currentFile_));
  setWindowTitle(NativeName(FileName(currentFile_)));
  Document().SetModified(false);
  ShowDocumentFormat();
  return true;
}

void TTekpalForm::RecordFile(std::optional<FileIdentity> identity) {
  fileIdentity_ = std::move(identity);
  askedAbout_.reset();
  ++fileRecords_;
}

// Before Save writes over the document's file: a file another program changed
// is overwritten only when the user agrees; one deleted or moved away is
// created again, after saying so.
bool TTekpalForm::FileSaveQuery() {
  if (!fileIdentity_) return true;
  const std::u8string name = InterfaceText(NativeName(FileName(currentFile_)));
  const FileNow now = ChangeSince(*fileIdentity_, currentFile_);
  switch (now.change) {
    case FileChange::kNone:
      return true;
    case FileChange::kGone:
      services_.dialogs.ShowNotice(Utf8(FormatText(kGoneNotice, {name})));
      return true;
    case FileChange::kChanged:
      askedAbout_ = now.identity;  // the activation after the question does not ask about it again
      services_.dialogs.QuestionBeep();
      return services_.dialogs.Confirm(Utf8(FormatText(kChangedOverwriteQuestion, {name}))) == Dialogs::Answer::kYes;
  }
  return true;
}

// When the window becomes active, the file is looked at (FileChangeCheck.h);
// what is seen applies while the document's file is the one looked at.
void TTekpalForm::FormActivate() {
  if (!fileIdentity_ || Loading()) return;
  fileCheck_->Start(*fileIdentity_, currentFile_, [this, records = fileRecords_](const FileNow& now) {
    if (records == fileRecords_) Dispatch([&] { FileChanged(now); });
    emit fileLookedAt();
  });
}

// A file another program changed is offered to be read again, once for each
// change; the question of a modified document says that its edits go.
void TTekpalForm::FileChanged(const FileNow& now) {
  const bool busy = Loading() || QApplication::activeModalWidget() != nullptr || QApplication::activePopupWidget() != nullptr;
  if (now.change != FileChange::kChanged || busy) return;
  if (askedAbout_ && askedAbout_->SameAs(*now.identity)) return;
  askedAbout_ = now.identity;
  const std::u8string_view question = Document().Modified() ? kChangedReopenModifiedQuestion : kChangedReopenQuestion;
  services_.dialogs.QuestionBeep();
  const std::u8string name = InterfaceText(NativeName(FileName(currentFile_)));
  if (services_.dialogs.Confirm(Utf8(FormatText(question, {name}))) != Dialogs::Answer::kYes) return;
  OpenDocument(currentFile_);
}

// Refuses the close when the user wants the text saved and it was not.
bool TTekpalForm::FormCloseQuery() {
  if (!Document().Modified()) return true;
  services_.dialogs.QuestionBeep();
  const QString name = IsNamed(currentFile_) ? NativeName(FileName(currentFile_)) : Utf8(kUnnamedDocument);
  switch (services_.dialogs.Confirm(Utf8(CloseQuestion(InterfaceText(name))))) {
    case Dialogs::Answer::kYes:
      return FileSave1Execute();
    case Dialogs::Answer::kNo:
      return true;
    case Dialogs::Answer::kCancel:
      return false;
  }
  return false;
}

// --- the document's format ---

// Converts the text to the character set. Characters the set cannot hold
// become "?" only when the user agrees; otherwise nothing changes.
void TTekpalForm::FileCharset1Execute(Charset charset) {
  if (!WaitForLoad()) return;
  const TextFormat format = document_->Format();
  if (charset == format.charset) return;
  const Encoding from = EncodingOf(format.charset);
  const Encoding to = EncodingOf(charset);
  if (from == to) {
    Document().SetModified(true);  // the same text, written differently
  } else {
    ConvertedText converted = ConvertEncoding(Document().Contiguous(), from, to);
    if (converted.unrepresentable > 0) {
      const EditModel& model = Document();
      const RowIndex line = model.RowFromOffset(converted.firstUnrepresentable);
      services_.dialogs.QuestionBeep();
      const std::u8string question = UnrepresentableQuestion(NameOf(charset).name, converted.unrepresentable, line,
                                                             converted.firstUnrepresentable - model.RowStart(line));
      if (services_.dialogs.Confirm(Utf8(question)) != Dialogs::Answer::kYes) return;
    }
    Document().ReplaceText(std::move(converted.bytes), to, format.lineBreak);
  }
  document_->SetCharset(charset);
  ShowDocumentFormat();
  RememberNewDocumentFormat();
}

// Makes every line break of the text the style.
void TTekpalForm::FileLineBreak1Execute(LineBreak lineBreak) {
  if (!WaitForLoad()) return;
  const std::string_view text = Document().Contiguous();
  std::string converted = ConvertLineBreaks(text, lineBreak);
  if (lineBreak == Document().DocumentLineBreak() && converted == text) return;
  Document().ReplaceText(std::move(converted), Document().TextEncoding(), lineBreak);
  ShowDocumentFormat();
  RememberNewDocumentFormat();
}

// Reads the file again in the character set, after asking as the close query
// does when the text has unsaved changes. A new document has no file: its
// submenu is disabled.
void TTekpalForm::FileReopen1Execute(Charset charset) {
  if (currentFile_.empty() || !FormCloseQuery()) return;
  OpenDocument(currentFile_, charset);
}

// A format chosen for a new document is kept for the new documents after it.
void TTekpalForm::RememberNewDocumentFormat() {
  if (!currentFile_.empty()) return;
  ProfileFile settings(services_.settingsPath);
  WriteNewDocumentFormat(settings, document_->Format());
}

// --- output hand-offs ---

void TTekpalForm::FilePrintExecute() {
  if (!WaitForLoad()) return;
  const QString title = NativeName(FileName(currentFile_));
  if (!services_.printer.ExecuteDialog(title)) return;
  RebuildPrintCopy(Document(), richEdit2_);
  PrintText(services_.printer, title, FromDocumentBytes(richEdit2_.Text(), richEdit2_.TextEncoding()));
}

// The pages are the manuscript counts' sheets, of the whole text whatever the
// window's width; a sheet size chosen in the preview is the counts' too.
void TTekpalForm::FileManuscriptPrint1Execute() {
  if (!WaitForLoad()) return;
  ManuscriptPrintRequest request{NativeName(FileName(currentFile_)), manuscript_->Size(), {}, {}};
  request.print = [text = Document().Text(), encoding = Document().TextEncoding(), title = request.title](
                      QPagedPaintDevice& device, SheetSize size, const ManuscriptPageOptions& options) {
    return PrintManuscript(device, text, encoding, size, options, title);
  };
  services_.printer.PreviewManuscript(request);
  if (request.size != manuscript_->Size()) {
    manuscript_->SetSize(request.size);
    UpdateManuscriptCounts();
  }
}

// The composer may take seconds to start: the window goes on meanwhile, and a
// failure is shown when it is known.
void TTekpalForm::FileSend1Execute() {
  if (!WaitForLoad()) return;
  services_.mail.Send(MailMessageOf(Document()), [window = QPointer<TTekpalForm>(this)](MailResult result) {
    if (result == MailResult::kHandedOver || !window) return;
    const std::u8string_view text = result == MailResult::kTooLong ? kMailTooLong : kMailFailed;
    window->Dispatch([&] { window->services_.dialogs.ShowErrorDialog(Utf8(text)); });
  });
}

// --- counter and caret status ---

void TTekpalForm::RichEdit1SelectionChange() {
  if (refreshHeld_) {
    refreshPending_ = true;
    return;
  }
  toolBar1_->Button(CommandId::kEditPaste1)->setEnabled(editCommands_->ClipboardHasText());
  const bool selected = Document().SelectionLength() > 0;
  toolBar1_->Button(CommandId::kEditCut1)->setEnabled(selected);
  toolBar1_->Button(CommandId::kEditCopy1)->setEnabled(selected);
  UpdateCounter();
}

void TTekpalForm::UpdateCounter() {
  UpdateManuscriptCounts();
  // A field lays its text out again on every setText, even the same text.
  if (const QString unit = Utf8(CounterFor(countInChars_, 0).unit); memo2_->text() != unit) memo2_->setText(unit);
  if (Loading()) {
    memo1_->setText(QString());
    statusBar_->SetPanelText(1, QString());
    emit statusRefreshed();
    return;
  }
  const EditModel& model = Document();
  const CounterTexts counter =
      CounterFor(countInChars_, countInChars_ ? model.CountCharacters(model.Length()) : model.Length());
  memo1_->setText(Utf8(counter.value));
  memo1_->SetTextColor(QColor(counter.valueColour.red, counter.valueColour.green, counter.valueColour.blue));
  UpdateCaretStatus();
  emit statusRefreshed();
}

void TTekpalForm::UpdateCaretStatus() {
  const EditModel& model = Document();
  const ByteOffset start = model.SelectionStart();
  const RowIndex line = model.RowFromOffset(start);
  statusBar_->SetPanelText(2, Utf8(LinePanelText(line, start - model.RowStart(line))));
  statusBar_->SetPanelText(1, Utf8(OffsetPanelText(countInChars_, countInChars_ ? model.CountCharacters(start) : start)));
}

void TTekpalForm::UpdateManuscriptCounts() {
  statusBar_->SetPanelText(StatusBar::kManuscriptPanel, Loading() ? QString() : manuscript_->PanelText());
}

void TTekpalForm::FileManuscriptCounts1Execute() {
  if (!WaitForLoad()) return;
  manuscript_->ShowDetails(services_.dialogs);
  UpdateManuscriptCounts();
}

void TTekpalForm::MemoClick() {
  richEdit1_->setFocus();
  countInChars_ = !countInChars_;
  UpdateCounter();
}

// --- commands ---

// Runs a command's handler; a switch without default, so that a command added
// to the table without a handler here is a compiler warning.
void TTekpalForm::Execute(CommandId id) {
  switch (id) {
    case CommandId::kFileNew1:
      return FileNew1Execute();
    case CommandId::kFileOpen1:
      return FileOpen1Execute();
    case CommandId::kFileSave1:
      FileSave1Execute();
      return;
    case CommandId::kFileSaveAs1:
      FileSaveAs1Execute();
      return;
    case CommandId::kFileExit1:
      return FileExit1Execute();
    case CommandId::kFilePrint:
      return FilePrintExecute();
    case CommandId::kFileSend1:
      return FileSend1Execute();
    case CommandId::kHelpAbout1:
      return HelpAbout1Execute();
    case CommandId::kEditCut1:
    case CommandId::kEditCopy1:
    case CommandId::kEditPaste1:
      return StandardEditExecute(id);
    case CommandId::kEditUndo:
      return EditUndoExecute();
    case CommandId::kEditReplace:
      return EditReplaceExecute();
    case CommandId::kEditSelectAll:
      return EditSelectAllExecute();
    case CommandId::kViewMarks1:
      return ViewMarks1Execute();
    case CommandId::kViewVertical1:
      return ViewVertical1Execute();
    case CommandId::kViewZoomIn1:
      return ViewZoomIn1Execute();
    case CommandId::kViewZoomOut1:
      return ViewZoomOut1Execute();
    case CommandId::kViewZoomReset1:
      return ViewZoomReset1Execute();
    case CommandId::kFileManuscriptPrint1:
      return FileManuscriptPrint1Execute();
    case CommandId::kFileManuscriptCounts1:
      return FileManuscriptCounts1Execute();
  }
}

// Runs a format submenu's handler with the chosen item's index.
void TTekpalForm::Choose(FormatMenuId id, std::size_t index) {
  switch (id) {
    case FormatMenuId::kFileCharset:
      return FileCharset1Execute(kCharsets.at(index).charset);
    case FormatMenuId::kFileLineBreak:
      return FileLineBreak1Execute(kLineBreaks.at(index).lineBreak);
    case FormatMenuId::kFileReopen:
      return FileReopen1Execute(kCharsets.at(index).charset);
  }
}

// --- view ---

void TTekpalForm::ShowView(const ViewSettings& view) {
  actions_.at(CommandId::kViewMarks1)->setChecked(view.marks);
  richEdit1_->SetMarksShown(view.marks);
  richEdit1_->SetZoom(view.zoom);
  actions_.at(CommandId::kViewVertical1)->setChecked(view.vertical);
  richEdit1_->SetVertical(view.vertical);
}

// The item's check has switched already.
void TTekpalForm::ViewMarks1Execute() {
  const bool marks = actions_.at(CommandId::kViewMarks1)->isChecked();
  richEdit1_->SetMarksShown(marks);
  ProfileFile settings(services_.settingsPath);
  WriteMarksShown(settings, marks);
}

// The caret's line is a display line: a column now, of another length.
void TTekpalForm::ViewVertical1Execute() {
  const bool vertical = actions_.at(CommandId::kViewVertical1)->isChecked();
  richEdit1_->SetVertical(vertical);
  UpdateCounter();
  ProfileFile settings(services_.settingsPath);
  WriteVertical(settings, vertical);
}

void TTekpalForm::ViewZoomIn1Execute() { Zoom(ZoomedIn(richEdit1_->Zoom())); }

void TTekpalForm::ViewZoomOut1Execute() { Zoom(ZoomedOut(richEdit1_->Zoom())); }

void TTekpalForm::ViewZoomReset1Execute() { Zoom(kDesignedZoom); }

// At either end of the steps nothing changes, and nothing is written. The
// caret's line is a display line, which the new rows may have moved.
void TTekpalForm::Zoom(int zoom) {
  if (zoom == richEdit1_->Zoom()) return;
  richEdit1_->SetZoom(zoom);
  UpdateCounter();
  ProfileFile settings(services_.settingsPath);
  WriteZoom(settings, zoom);
}

// --- hints ---

// Status tips arrive as the mouse enters and leaves controls with a hint.
bool TTekpalForm::event(QEvent* event) {
  if (event->type() == QEvent::StatusTip) {
    ApplicationEvents1Hint(static_cast<QStatusTipEvent*>(event)->tip());
    return true;
  }
  if (event->type() == QEvent::WindowActivate) Dispatch([this] { FormActivate(); });
  return QMainWindow::event(event);
}

// At idle the hint is that of the control under the mouse, or of its nearest
// enclosing control that has one; an open menu keeps its own.
//
// Asking where the mouse is takes round trips to the display server, so it is
// asked only after the pointer entered, left or moved over a widget, or after
// a menu was open; not on every turn of the event loop (a keystroke makes
// several, each delaying its repaint).
void TTekpalForm::ApplicationIdle() {
  if (QApplication::activePopupWidget()) {
    pointerMoved_ = true;  // the menu's hints go when it closes
    return;
  }
  if (!std::exchange(pointerMoved_, false)) return;
  QString hint;
  for (QWidget* w = QApplication::widgetAt(QCursor::pos()); w && hint.isEmpty(); w = w->parentWidget()) {
    hint = w->statusTip();
  }
  ApplicationEvents1Hint(hint);
}

void TTekpalForm::ApplicationEvents1Hint(const QString& hint) {
  if (statusBar_->PanelText(0) != hint) statusBar_->SetPanelText(0, hint);
}

void TTekpalForm::HelpAbout1Execute() {
  if (aboutBox_) aboutBox_->ShowModal();
}

// --- find and replace, editing commands, context menu ---

void TTekpalForm::CreateSearchAndEditing() {
  replaceDialog1_ = new ReplaceDialog(this, [this] { return Document().TextEncoding(); });
  connect(replaceDialog1_, &ReplaceDialog::findRequested, this, [this] { Dispatch([this] { ReplaceDialog1Find(); }); });
  connect(replaceDialog1_, &ReplaceDialog::replaceRequested, this,
          [this](bool all) { Dispatch([this, all] { ReplaceDialog1Replace(all); }); });

  popupMenu1_ = menus_->Create(ContextMenu(), this);
  connect(richEdit1_, &EditArea::mousePressed, this, [this](Qt::MouseButton button, Qt::KeyboardModifiers, QPoint at) {
    Dispatch([&] { RichEdit1MouseDown(button, at); });
  });

  clipboard_ = std::make_unique<QtClipboard>([this] { return Document().TextEncoding(); });
  editCommands_ = std::make_unique<EditCommandEnabling>(actions_, *richEdit1_, std::vector<QLineEdit*>{memo1_, memo2_},
                                                        *clipboard_);
}

void TTekpalForm::EditReplaceExecute() {
  // The edit area's place in the client area, given as a point on the screen.
  const QPoint topLeft = richEdit1_->mapTo(centralWidget(), QPoint(0, 0));
  replaceDialog1_->SetPosition(QPoint(topLeft.x() + richEdit1_->width() / 4, topLeft.y()));
  replaceDialog1_->Execute();
  Document().SetSelectionStart(0);
}

void TTekpalForm::ReplaceDialog1Find() {
  if (!WaitForLoad()) return;
  const std::string findText = replaceDialog1_->FindText();
  EditAreaSearchView view(*richEdit1_, services_.dialogs, findText, {});
  FindNext(Document(), view, findText);
}

void TTekpalForm::ReplaceDialog1Replace(bool all) {
  if (!WaitForLoad()) return;
  const std::string findText = replaceDialog1_->FindText();
  const std::string replaceText = replaceDialog1_->ReplaceText();
  if (!all) {
    EditAreaSearchView view(*richEdit1_, services_.dialogs, findText, replaceText);
    Replace(Document(), view, findText, replaceText);
    return;
  }
  // Nothing repaints inside a Replace All run, so the status texts of its
  // steps are never seen: they are written once, when the run shows its
  // notice, instead of after every step (a million steps on a large file).
  const auto flush = [this] {
    refreshHeld_ = false;
    if (std::exchange(refreshPending_, false)) RichEdit1SelectionChange();
  };
  EditAreaSearchView view(*richEdit1_, services_.dialogs, findText, replaceText, flush);
  refreshHeld_ = true;
  try {
    ReplaceAll(Document(), view, findText, replaceText);
  } catch (...) {
    flush();
    throw;
  }
  flush();
}

void TTekpalForm::EditUndoExecute() {
  Document().Undo();
  richEdit1_->ScrollCaretIntoView();
}

void TTekpalForm::EditSelectAllExecute() {
  if (!WaitForLoad()) return;
  Document().SelectAll();
}

// Whatever invoked it (menu, shortcut, or a toolbar button left enabled), a
// command that is unavailable now does nothing. Counter displays are
// read-only: there only Copy does something.
void TTekpalForm::StandardEditExecute(CommandId id) {
  editCommands_->Update();
  QWidget* field = editCommands_->FocusedField();
  if (!actions_.at(id)->isEnabled() || field == nullptr) return;
  const CommandKind kind = CommandFor(id).kind;
  if (field != richEdit1_) {
    if (kind == CommandKind::kStandardCopy) static_cast<QLineEdit*>(field)->copy();
    return;
  }
  switch (kind) {
    case CommandKind::kStandardCut:
      Document().Cut(*clipboard_);
      break;
    case CommandKind::kStandardCopy:
      Document().Copy(*clipboard_);
      break;
    default:
      Document().Paste(*clipboard_);
      break;
  }
  richEdit1_->ScrollCaretIntoView();
}

void TTekpalForm::RichEdit1MouseDown(Qt::MouseButton button, QPoint position) {
  if (button != Qt::RightButton) return;
  // The pointer's place in the edit area taken from the window's outer corner, moved up and left.
  popupMenu1_->exec(frameGeometry().topLeft() + position - QPoint(153, 70));
}
