// u_Korvo: the main window TfrmKorvo, the program users start. It holds the menus and the
// paint area, and runs a command for every menu item, key and click; the commands work on
// the view state of the viewer (ActView, Cursor) and end with RefreshView.
//
// The unit is split by concern: u_KorvoWindow.cpp (creation, closing, menus, the one place
// that sets every enabled and checked state), u_KorvoOpen.cpp (opening, reloading, drops,
// clipboard), u_KorvoPaint.cpp (layout, scrolling, resizing), u_KorvoKeys.cpp (the key map
// and the mouse map), u_KorvoPopup.cpp (the popup's enabling rule and the sub-view
// commands), u_KorvoOptions.cpp (view options), u_KorvoSearch.cpp (highlighting and the
// text search), u_KorvoExport.cpp (pictures of the views and the block text); uPaintBox
// draws; the side file is uSideFile's.
//
// Every command runs inside RunCommand, which shows what the core throws through IDialogs:
// no exception crosses a Qt handler. Geometry is in logical pixels.
#pragma once

#include "app/IDialogs.h"
#include "app/uRecentFiles.h"
#include "app/u_KorvoSource.h"
#include "render/QtTextMetrics.h"
#include "settings/UtilitiesDx.h"

#include <QMainWindow>
#include <functional>
#include <memory>

class QAction;
class QFrame;
class QMenu;
class QScrollBar;
class TPaintBox;
class THostLink;
class TWidgetHostWindow;

constexpr TColor clWindowText = TColor(0xFF000008);

// The program and its version, the blank behind it included, as the caption and Info show
// them; "Program.ini" keeps the name as the key and the rest as its value.
inline constexpr char KorvoVersion[] = "Korvo 2.0.0 ";

// The width the current view is laid out for (the paint box's width as of the last resize)
// and the height of that layout plus 2; -1 before the first.
struct tViewSize {
  int32_t ViewWidth = -1;
  int32_t ViewHeight = -1;
};
extern tViewSize ViewSize;

// The text search: what was searched, where the last match is, and its mark in TextRuns.
// At most one match is marked; the mark is two run records, which Found inserts and
// DeleteLastSearch takes out again.
struct TSearch {
  QString SuchText;       // as the user typed it; empty: none yet
  tSourcePos Pos;         // the last match, or where the next search begins
  int32_t ArtIndex = -1;  // the first of the mark's two records; -1: no mark

  // Before each parse: the mark is gone with the old runs; the text and line stay.
  void Init();
  bool getSearchText();
  void DeleteLastSearch();
  bool DoSearch();
  void Found();
  void SetCursor();
  void DoF3Search();
};
extern TSearch Search;

class TfrmKorvo final : public QMainWindow, private ISourceWindow {
 public:
  // Runs FormCreate. The window asks and tells its user everything through Dialogs.
  explicit TfrmKorvo(std::unique_ptr<IDialogs> Dialogs);
  ~TfrmKorvo() override;

  // Once, after the window exists: accepts drops, checks the source on activation, and
  // opens the source of the command line (StartParams), ending the program if it fails.
  void StartAfterCreate();

 protected:
  void closeEvent(QCloseEvent* Event) override;
  bool eventFilter(QObject* Watched, QEvent* Event) override;
  void wheelEvent(QWheelEvent* Event) override;
  void dragEnterEvent(QDragEnterEvent* Event) override;
  void dropEvent(QDropEvent* Event) override;

 private:
  friend class TKorvoPlacement;
  friend class KorvoWindowTest;
  friend struct TSearch;

  // ---- u_KorvoWindow.cpp ----
  void createMenus();
  void createActions();
  void createPaintArea();
  void readSettings();
  void FormCreate();
  // False when the user keeps the window open rather than lose sub views that cannot be
  // saved.
  bool FormClose();
  void updateActions();
  void RunCommand(const std::function<void()>& Command);
  void mItmFileExitClick();
  // Sender nil (the key F1): modal; the menu item: beside the window.
  void mItmHelpHelpClick(QObject* Sender);
  void helpFromMenu();
  void helpByKey();
  void mItmHelpInfoClick();

  // ---- u_KorvoOpen.cpp ----
  void SourceClosing() override;
  void LanguageChosen(tLanguage Lang) override;
  void SourceOpened() override;
  void ParseStarting() override;
  void SourceParsed() override;
  // Opens FileName from inside the running window; BeforeLoad runs between opening and
  // parsing. A failure is shown and leaves the window without a source.
  bool OpenInWindow(const QString& FileName, const std::function<void()>& BeforeLoad = {});
  void EnterNoSource();
  void mItmFileOpenClick();
  void mItmFileOpenClipClick();
  // The entry's hint (status tip) names the file.
  void mItmFileRecentClick(QAction* Entry);
  tRecentItems recentItems() const {
    return {mItmFileRecent0, mItmFileRecent1, mItmFileRecent2,
            mItmFileRecent3, mItmFileRecent4, mItmFileRecent5};
  }
  void ApplicationEventsActivate();

  // ---- u_KorvoPaint.cpp ----
  void RefreshView();
  void SetScrollRange();
  void ScrollBarChange();
  void placeControls();
  void FormResize();
  void ScrollToBlock(pBlockInfo Block);
  int32_t ScrollPos() const;
  void SetScrollPos(int32_t Position);
  // The main window's client area: below the menu bar.
  QSize ClientSize() const;

  // ---- u_KorvoKeys.cpp ----
  // Returns true when the key must not reach the scroll bar.
  bool FormKeyDown(int Key, Qt::KeyboardModifiers Modifiers);
  void FormKeyUp(int Key, bool AutoRepeat);
  void FormMouseWheel(int Delta);
  void PaintBoxMouseDown(Qt::MouseButton Button, Qt::KeyboardModifiers Modifiers, QPoint At,
                         bool Double);
  void leaveSubView();
  void escape();
  void runIfEnabled(const QAction* Item, void (TfrmKorvo::*Command)());
  void enterIfEnabled();
  void createIfEnabled();
  void destroyIfEnabled();
  void copyIfEnabled();
  void thenNarrower();
  void thenWider();
  void stepThenColumn(int32_t Direction);
  void widthGrow();
  void widthShrink();
  void stepWidth(int32_t Direction);
  void fontGrow();
  void fontShrink();
  void flipSaveSubViewsLocal();
  void selectAt(QPoint Diagram);
  void selectUnlessInCursor(QPoint Diagram);
  void extendTo(QPoint Diagram);
  void selectSiblingChain(QPoint Diagram);
  void enterAt(QPoint Diagram);

  // ---- u_KorvoPopup.cpp ----
  void PopupMenuPopup();
  void showPopup(QPoint At);
  void pItmSubViewLeaveClick();
  void pItmSubViewEnterClick();
  void pItmSubViewCreateClick();
  void pItmSubViewDestroyClick();
  void pItmSubViewSetHeaderClick();
  void dissolveAutoViews(const tCursorBlock& Range);
  void showViewCaption();

  // ---- u_KorvoSearch.cpp ----
  void DoHighLight(bool HighLightOn, bool AllPrev);
  void pItmHighlightOnClick();
  void pItmHighlightOffClick();
  void pItmHighlightPrevOnClick();
  void pItmHighlightPrevOffClick();
  void pItmHighlightAllOffClick();
  void highlightToggleAt(QPoint Diagram);
  void highlightPrevAt(QPoint Diagram);
  void pItmSearchTextClick();
  void searchAgain();

  // ---- u_KorvoExport.cpp ----
  void mItmFileSaveOneClick();
  void mItmFileSaveAllClick();
  bool SaveViewBitmap(int32_t Height, int32_t Width);
  QString GetBlockText() const;
  void pItmCopyTextClick();

  // ---- u_KorvoOptions.cpp ----
  void mItmViewMenuClick();
  void mItmViewFullScreenClick();
  void mItmViewWidth80Click();
  void mItmViewAutoSubInterfaceClick();
  void mItmViewIndentThenClick();
  void mItmViewCutCommentClick();
  void mItmOptionsSaveVisualClick();
  void mItmOptionsSaveGlobalClick();
  void mItmOptionsSaveSubViewsLocalClick();
  int32_t Width80Client() const;
  void applyColor();
  // A colour of the window's settings; a system colour is taken from the palette.
  QColor ColorOf(TColor Color) const;

  std::unique_ptr<IDialogs> dialogs_;
  // The hooks before the window's, restored at its end; by default they write to
  // standard error.
  tMessageHooks savedHooks_;

  // Controls, top to bottom.
  QWidget* Client = nullptr;
  QFrame* Bevel = nullptr;
  QFrame* Panel = nullptr;
  TPaintBox* PaintBox = nullptr;
  QScrollBar* ScrollBar = nullptr;

  // Menus; each action is named after its component.
  QMenu* mItmFile = nullptr;
  QMenu* mItmView = nullptr;
  QMenu* mItmOptions = nullptr;
  QMenu* mItmHelp = nullptr;
  QMenu* PopupMenu = nullptr;
  QMenu* pItmHighlight = nullptr;
  QAction* mItmFileOpen = nullptr;
  QAction* mItmFileOpenClip = nullptr;
  QAction* mItmFileSaveOne = nullptr;
  QAction* mItmFileSaveAll = nullptr;
  QAction* mItmFileRecent0 = nullptr;
  QAction* mItmFileRecent1 = nullptr;
  QAction* mItmFileRecent2 = nullptr;
  QAction* mItmFileRecent3 = nullptr;
  QAction* mItmFileRecent4 = nullptr;
  QAction* mItmFileRecent5 = nullptr;
  QAction* N5 = nullptr;
  QAction* mItmFileExit = nullptr;
  QAction* mItmViewMenu = nullptr;
  QAction* mItmViewFullScreen = nullptr;
  QAction* mItmViewWidth80 = nullptr;
  QAction* mItmViewAutoSubInterface = nullptr;
  QAction* mItmViewIndentThen = nullptr;
  QAction* mItmViewCutComment = nullptr;
  QAction* mItmOptionsSaveVisual = nullptr;
  QAction* mItmOptionsSaveGlobal = nullptr;
  QAction* mItmOptionsSaveSubViewsLocal = nullptr;
  QAction* mItmHelpHelp = nullptr;
  QAction* mItmHelpInfo = nullptr;
  QAction* pItmSubViewLeave = nullptr;
  QAction* pItmSubViewEnter = nullptr;
  QAction* pItmSubViewCreate = nullptr;
  QAction* pItmSubViewDestroy = nullptr;
  QAction* pItmSubViewSetHeader = nullptr;
  QAction* pItmSearchText = nullptr;
  QAction* pItmCopyText = nullptr;
  QAction* pItmHighlightOn = nullptr;
  QAction* pItmHighlightOff = nullptr;
  QAction* pItmHighlightPrevOn = nullptr;
  QAction* pItmHighlightPrevOff = nullptr;
  QAction* pItmHighlightAllOff = nullptr;

  // The window's own look, which the placement saves and restores; its font is copied into
  // the diagram font at creation and changed with it by the font keys.
  TColor color_ = clBtnFace;
  QString fontName_ = QString::fromLatin1(DiagramFontFamily);
  TColor fontColor_ = clWindowText;
  int32_t fontHeight_ = -18;
  std::unique_ptr<TQtTextMetrics> metrics_;
  TRecentFiles recent_;
  // The host link: from StartAfterCreate on, when the window and its panel exist.
  std::unique_ptr<TWidgetHostWindow> hostWindow_;
  std::unique_ptr<THostLink> hostLink_;

  bool resizeAttached_ = true;       // until FormClose
  bool mouseAttached_ = false;       // while a source is loaded
  bool activationAttached_ = false;  // from StartAfterCreate on, except during a drop
  // Commands under way: a modal dialog of one lets events in, and a reload from a drop or an
  // activation would free the blocks the command still holds.
  int commandDepth_ = 0;
  bool ending_ = false;  // a fatal message is up; the program ends after it
  int wheelRest_ = 0;    // wheel turns of less than a notch, kept for the next
};

extern TfrmKorvo* frmKorvo;
