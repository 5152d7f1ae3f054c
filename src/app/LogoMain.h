#pragma once
// The main window: its components, the document state and every handler.
//
// Handlers are named after the component and event they serve. Each command
// or event is dispatched through Dispatch(), which shows an error raised by
// the handler in the error box and lets the program go on.
#include <QMainWindow>
#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "CharCount.h"
#include "CommandTable.h"
#include "Dialogs.h"
#include "EditModel.h"
#include "FileIdentity.h"
#include "LoadSource.h"
#include "Menus.h"
#include "Settings.h"
#include "TextFormat.h"

class QAction;
class QMenu;
class TAboutBox;

namespace tekpal {
class Clipboard;
class CounterDisplay;
class EditArea;
class EditCommandEnabling;
class FileChangeCheck;
class ManuscriptCounts;
class LoadedDocument;
class Mail;
class Printer;
class ReplaceDialog;
class Screen;
class StatusBar;
class ToolBar;
}  // namespace tekpal

class TTekpalForm : public QMainWindow {
  Q_OBJECT
 public:
  // Opens a file for a load (OpenLoadSource).
  using OpenFile = std::function<std::unique_ptr<tekpal::LoadSource>(const tekpal::NativePath& path)>;
  // What the window reaches the system through; tests script these.
  struct Services {
    tekpal::Dialogs& dialogs;
    tekpal::Screen& screen;
    tekpal::NativePath settingsPath;
    tekpal::LeadByteSet leadBytes;
    tekpal::Charset localeCharset;  // new documents take it unless the settings remember a format
    std::vector<tekpal::NativePath> arguments;  // the command line after the program's own path
    tekpal::Printer& printer;
    tekpal::Mail& mail;
    OpenFile openFile = {};  // the system's files unless given
  };

  // The window's outer size as designed, frame included.
  static constexpr QSize kDesignedOuterSize{670, 324};

  explicit TTekpalForm(Services services);
  ~TTekpalForm() override;

  // The first show: opens the command-line arguments, centres, shows.
  void FirstShow();
  // Runs a handler; an error it raises, or memory it cannot get, is shown in
  // the error box and the program goes on.
  void Dispatch(const std::function<void()>& handler);
  // The About box, created after the main window by the program entry.
  void SetAboutBox(TAboutBox* aboutBox) { aboutBox_ = aboutBox; }

  // For the shell and for tests.
  tekpal::EditArea& RichEdit1() const { return *richEdit1_; }
  tekpal::EditModel& Document() const;
  const tekpal::NativePath& CurrentFile() const { return currentFile_; }
  // The document's file: its format, whether the text is all of it, its load.
  const tekpal::LoadedDocument& Loaded() const { return *document_; }
  // Whether the rest of the document's file is still coming in.
  bool Loading() const;
  bool CountInChars() const { return countInChars_; }
  tekpal::CounterDisplay& Memo1() const { return *memo1_; }
  tekpal::CounterDisplay& Memo2() const { return *memo2_; }
  tekpal::StatusBar& Status() const { return *statusBar_; }
  tekpal::ManuscriptCounts& Manuscript() const { return *manuscript_; }
  QAction* Action(tekpal::CommandId id) const { return actions_.at(id); }
  QMenu& FormatMenu(tekpal::FormatMenuId id) const { return menus_->FormatMenu(id); }
  // A format submenu's item for the choice at `index` (kCharsets' or kLineBreaks' order).
  QAction* FormatAction(tekpal::FormatMenuId id, std::size_t index) const { return menus_->FormatAction(id, index); }
  tekpal::ReplaceDialog& ReplaceDialog1() const { return *replaceDialog1_; }
  QMenu& PopupMenu1() const { return *popupMenu1_; }

 signals:
  // For tests, which wait on it (nothing in the program listens): after the
  // counter and the caret panels were written again.
  void statusRefreshed();
  // After what a look at the document's file on activation saw was dealt with.
  void fileLookedAt();

 protected:
  bool event(QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  void FormCreate();
  void FormShow();
  void WMDropFiles(const tekpal::NativePath& path);
  void FileExit1Execute();
  void FormDestroy();

  void FilePrintExecute();
  void FileManuscriptPrint1Execute();
  void FileSend1Execute();

  void OpenDocument(const tekpal::NativePath& path, std::optional<tekpal::Charset> chosen = {});
  // Adds the load's next pieces to the document for a few milliseconds, once
  // the edit area's keys have rested a moment unless a command waits for them.
  void TakeLoaded();
  // Asks for one TakeLoaded turn on the window's thread, unless one is asked
  // already: from any thread. So each pass of the event loop takes one turn
  // of pieces, and keys and painting come between turns.
  void PostTakeLoaded();
  // The status and the format panel once a load has ended, whole or part-way.
  void LoadEnded();
  // For a command that needs the whole text: waits for a load in progress
  // behind a progress box with Cancel, the window repainting meanwhile. False
  // when the box was cancelled or the load ended part-way: the command stops.
  bool WaitForLoad();
  void ShowLoadProgress();
  // The format the settings file remembers for new documents, else the locale's.
  tekpal::TextFormat NewDocumentFormat(std::optional<tekpal::TextFormat> remembered) const;
  tekpal::TextFormat NewDocumentFormat() const;
  void ShowDocumentFormat();
  void FileNew1Execute();
  void FileOpen1Execute();
  bool FileSave1Execute();
  bool FileSaveAs1Execute();
  bool FormCloseQuery();
  // The document's file as last read or written, and changes to it by others.
  void RecordFile(std::optional<tekpal::FileIdentity> identity);
  bool FileSaveQuery();
  void FormActivate();
  void FileChanged(const tekpal::FileNow& now);

  // The File menu's format submenus.
  void FileCharset1Execute(tekpal::Charset charset);
  void FileLineBreak1Execute(tekpal::LineBreak lineBreak);
  void FileReopen1Execute(tekpal::Charset charset);
  void RememberNewDocumentFormat();

  void UpdateCounter();
  void UpdateCaretStatus();
  // The manuscript panel; blank while a load is under way.
  void UpdateManuscriptCounts();
  void FileManuscriptCounts1Execute();
  void MemoClick();
  void RichEdit1SelectionChange();

  void ApplicationIdle();
  void ApplicationEvents1Hint(const QString& hint);
  void HelpAbout1Execute();

  // Find and replace, editing commands and the context menu.
  void CreateSearchAndEditing();
  void EditReplaceExecute();
  void ReplaceDialog1Find();
  void ReplaceDialog1Replace(bool all);
  void EditUndoExecute();
  void EditSelectAllExecute();
  void StandardEditExecute(tekpal::CommandId id);
  void RichEdit1MouseDown(Qt::MouseButton button, QPoint position);

  // The View menu: the edit area's marks and the text's size, each remembered as it changes.
  void ShowView(const tekpal::ViewSettings& view);
  void ViewMarks1Execute();
  void ViewVertical1Execute();
  void ViewZoomIn1Execute();
  void ViewZoomOut1Execute();
  void ViewZoomReset1Execute();
  void Zoom(int zoom);

  void Execute(tekpal::CommandId id);
  void Choose(tekpal::FormatMenuId id, std::size_t index);
  void SaveTo(const tekpal::NativePath& path);
  tekpal::WindowBounds OuterBounds() const;
  void SetOuterBounds(const tekpal::WindowBounds& bounds);

  Services services_;
  tekpal::EditArea* richEdit1_ = nullptr;
  tekpal::EditModel richEdit2_;  // the print copy: never shown
  tekpal::CounterDisplay* memo1_ = nullptr;
  tekpal::CounterDisplay* memo2_ = nullptr;
  tekpal::StatusBar* statusBar_ = nullptr;
  tekpal::ToolBar* toolBar1_ = nullptr;
  TAboutBox* aboutBox_ = nullptr;
  tekpal::CommandActions actions_;
  std::unique_ptr<tekpal::Menus> menus_;
  tekpal::ReplaceDialog* replaceDialog1_ = nullptr;
  QMenu* popupMenu1_ = nullptr;
  std::unique_ptr<tekpal::Clipboard> clipboard_;
  std::unique_ptr<tekpal::EditCommandEnabling> editCommands_;  // after the clipboard it reads
  tekpal::ManuscriptCounts* manuscript_ = nullptr;

  tekpal::NativePath currentFile_;
  std::optional<tekpal::FileIdentity> fileIdentity_;  // CurrentFile's file as last read or written
  std::optional<tekpal::FileIdentity> askedAbout_;    // the change the user was last offered to reopen
  int fileRecords_ = 0;  // how many times fileIdentity_ was recorded: a look at an older one is stale
  tekpal::FileChangeCheck* fileCheck_ = nullptr;
  std::unique_ptr<tekpal::LoadedDocument> document_;  // after the edit area whose model it fills
  std::chrono::steady_clock::time_point lastKey_;  // the edit area's last key or input method event
  std::atomic<bool> takePosted_{false};            // a TakeLoaded turn is asked and has not begun
  bool waitingForLoad_ = false;  // a command waits for the rest of the text
  bool countInChars_ = true;
  bool shown_ = false;
  bool refreshHeld_ = false;     // a Replace All run is under way: the refresh waits
  bool refreshPending_ = false;  // a refresh was asked for while it waited
  bool pointerMoved_ = true;     // the widget under the mouse may have changed since the last idle
  QRect outer_;  // the outer rectangle asked for; the window's own once shown
  tekpal::FileDialogRequest openDialog_;
  tekpal::FileDialogRequest saveDialog_;
};
