// Creation, closing and the menus of the main window; the one place that sets every
// enabled and checked state; RunCommand.
#include "app/u_Korvo.h"

#include "app/uHostLink.h"
#include "app/uPaintBox.h"
#include "app/uSideFile.h"
#include "app/u_KorvoPlacement.h"
#include "app/ufKorvoHelp.h"
#include "scan/uScan.h"
#include "settings/IniReg.h"
#include "view/uViewer.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QScrollBar>

TfrmKorvo* frmKorvo = nullptr;

// Builds the window in the order its parts need one another: the actions go into the menus, and
// FormCreate uses the actions, the client area and the paint box. The destructor takes back the
// globals and hooks set here.
TfrmKorvo::TfrmKorvo(std::unique_ptr<IDialogs> Dialogs) : dialogs_(std::move(Dialogs)) {
  frmKorvo = this;
  setObjectName(QStringLiteral("frmKorvo"));
  setWindowTitle(QStringLiteral("Struktogramm-Viewer"));
  // Kept because they are needed again: the fatal message and the host link notice still go
  // through them to the terminal, and the destructor puts them back.
  savedHooks_ = MessageHooks;
  MessageHooks.ShowMessage = [this](const QString& Text) { dialogs_->ShowMessage(Text); };
  MessageHooks.ShowFatal = [this](const QString& Text) {
    // Set before the dialog opens: RunCommand returns at once from now on, so events that arrive
    // while the message is on screen start no further command.
    ending_ = true;
    // Also for the terminal the viewer may have been started from.
    savedHooks_.ShowFatal(Text);
    dialogs_->ShowFatal(Text);
  };
  createMenus();
  createActions();
  createPaintArea();
  SourceWindow = this;
  FormCreate();
}

TfrmKorvo::~TfrmKorvo() {
  SourceWindow = nullptr;
  // The canvas was given a bare pointer in FormCreate, and metrics_ is freed with the members
  // after this body; clearing it here leaves no pointer to a dead object.
  OffBitmap.Canvas.SetMetrics(nullptr);
  MessageHooks = savedHooks_;
  frmKorvo = nullptr;
}

// Fills the bar from a table whose rows name the member that keeps each menu. createActions finds
// its menus through these members, PopupMenu included, so it can run only after this.
void TfrmKorvo::createMenus() {
  QMenuBar* MainMenu = menuBar();
  MainMenu->setObjectName(QStringLiteral("MainMenu"));
  const struct {
    QMenu* TfrmKorvo::*Menu;
    const char* Name;
    const char* Caption;
  } menus[] = {
      {&TfrmKorvo::mItmFile, "mItmFile", "File    "},
      {&TfrmKorvo::mItmView, "mItmView", "View    "},
      {&TfrmKorvo::mItmOptions, "mItmOptions", "Options "},
      {&TfrmKorvo::mItmHelp, "mItmHelp", "Help"},
  };
  for (const auto& m : menus) {
    QMenu* menu = MainMenu->addMenu(QString::fromLatin1(m.Caption));
    menu->setObjectName(QString::fromLatin1(m.Name));
    menu->menuAction()->setObjectName(QString::fromLatin1(m.Name));
    this->*m.Menu = menu;
  }
  PopupMenu = new QMenu(this);
  PopupMenu->setObjectName(QStringLiteral("PopupMenu"));
}

// Makes the items from one table and stores them in the members the rows name. Commands are
// connected through RunCommand, which reports their exceptions and refreshes the states when they
// end.
void TfrmKorvo::createActions() {
  // One bit each, so they combine: Disabled | Hidden is 4 | 8 = 12, the start state of the recent
  // file items.
  enum : uint8_t { Plain = 0, Checkable = 1, Checked = 2, Disabled = 4, Hidden = 8, Submenu = 16 };
  // Captions carry their key names, blanks included; the keys themselves are the key map's
  // (u_KorvoKeys.cpp), so the actions have no shortcuts. Rows without a command get theirs
  // with the later parts of the window.
  // One row per item, as the menus read from top to bottom.
  // clang-format off
  const struct {
    QMenu* TfrmKorvo::*Menu;
    QAction* TfrmKorvo::*Action;  // nil: a separator or an item without a member
    const char* Name;
    const char* Caption;  // "-": a separator
    uint8_t Flags;
    void (TfrmKorvo::*Command)();
  } rows[] = {
      {&TfrmKorvo::mItmFile, &TfrmKorvo::mItmFileOpen, "mItmFileOpen", "Open ...               F4", Plain, &TfrmKorvo::mItmFileOpenClick},
      {&TfrmKorvo::mItmFile, &TfrmKorvo::mItmFileOpenClip, "mItmFileOpenClip", "Open Clip   Ctrl-F4", Plain, &TfrmKorvo::mItmFileOpenClipClick},
      {&TfrmKorvo::mItmFile, nullptr, "N3", "-", Plain, nullptr},
      {&TfrmKorvo::mItmFile, &TfrmKorvo::mItmFileSaveOne, "mItmFileSaveOne", "Save View           F2", Disabled, &TfrmKorvo::mItmFileSaveOneClick},
      {&TfrmKorvo::mItmFile, &TfrmKorvo::mItmFileSaveAll, "mItmFileSaveAll", "Save all        Ctrl-F2", Disabled, &TfrmKorvo::mItmFileSaveAllClick},
      {&TfrmKorvo::mItmFile, nullptr, "N7", "-", Plain, nullptr},
      {&TfrmKorvo::mItmFile, &TfrmKorvo::mItmFileRecent0, "mItmFileRecent0", "", Disabled | Hidden, nullptr},
      {&TfrmKorvo::mItmFile, &TfrmKorvo::mItmFileRecent1, "mItmFileRecent1", "", Disabled | Hidden, nullptr},
      {&TfrmKorvo::mItmFile, &TfrmKorvo::mItmFileRecent2, "mItmFileRecent2", "", Disabled | Hidden, nullptr},
      {&TfrmKorvo::mItmFile, &TfrmKorvo::mItmFileRecent3, "mItmFileRecent3", "", Disabled | Hidden, nullptr},
      {&TfrmKorvo::mItmFile, &TfrmKorvo::mItmFileRecent4, "mItmFileRecent4", "", Disabled | Hidden, nullptr},
      {&TfrmKorvo::mItmFile, &TfrmKorvo::mItmFileRecent5, "mItmFileRecent5", "", Disabled | Hidden, nullptr},
      {&TfrmKorvo::mItmFile, &TfrmKorvo::N5, "N5", "-", Hidden, nullptr},
      {&TfrmKorvo::mItmFile, &TfrmKorvo::mItmFileExit, "mItmFileExit", "Exit         Alt-F4", Plain, &TfrmKorvo::mItmFileExitClick},
      {&TfrmKorvo::mItmView, &TfrmKorvo::mItmViewMenu, "mItmViewMenu", "Menu             F10", Checkable | Checked, &TfrmKorvo::mItmViewMenuClick},
      {&TfrmKorvo::mItmView, &TfrmKorvo::mItmViewFullScreen, "mItmViewFullScreen", "Full Screen    F12", Checkable, &TfrmKorvo::mItmViewFullScreenClick},
      {&TfrmKorvo::mItmView, &TfrmKorvo::mItmViewWidth80, "mItmViewWidth80", "Width 80 Chars", Checkable, &TfrmKorvo::mItmViewWidth80Click},
      {&TfrmKorvo::mItmView, nullptr, "N6", "-", Plain, nullptr},
      {&TfrmKorvo::mItmView, &TfrmKorvo::mItmViewAutoSubInterface, "mItmViewAutoSubInterface", "AutoSub Interface", Checkable | Checked, &TfrmKorvo::mItmViewAutoSubInterfaceClick},
      {&TfrmKorvo::mItmView, &TfrmKorvo::mItmViewIndentThen, "mItmViewIndentThen", "Indent Then", Checkable | Checked, &TfrmKorvo::mItmViewIndentThenClick},
      {&TfrmKorvo::mItmView, &TfrmKorvo::mItmViewCutComment, "mItmViewCutComment", "Cut Comment", Checkable | Checked, &TfrmKorvo::mItmViewCutCommentClick},
      {&TfrmKorvo::mItmOptions, &TfrmKorvo::mItmOptionsSaveVisual, "mItmOptionsSaveVisual", "Save visual Options                            F11", Plain, &TfrmKorvo::mItmOptionsSaveVisualClick},
      {&TfrmKorvo::mItmOptions, &TfrmKorvo::mItmOptionsSaveGlobal, "mItmOptionsSaveGlobal", "Save global Options                 Shift-F11", Plain, &TfrmKorvo::mItmOptionsSaveGlobalClick},
      {&TfrmKorvo::mItmOptions, nullptr, "N4", "-", Plain, nullptr},
      {&TfrmKorvo::mItmOptions, &TfrmKorvo::mItmOptionsSaveSubViewsLocal, "mItmOptionsSaveSubViewsLocal", "Save Project-SubViews local     Ctrl-F11", Checkable | Disabled, &TfrmKorvo::mItmOptionsSaveSubViewsLocalClick},
      {&TfrmKorvo::mItmHelp, &TfrmKorvo::mItmHelpHelp, "mItmHelpHelp", "Help                F1", Plain, &TfrmKorvo::helpFromMenu},
      {&TfrmKorvo::mItmHelp, &TfrmKorvo::mItmHelpInfo, "mItmHelpInfo", "Info        Shift-F1", Plain, &TfrmKorvo::mItmHelpInfoClick},
      {&TfrmKorvo::PopupMenu, &TfrmKorvo::pItmSubViewLeave, "pItmSubViewLeave", "", Plain, &TfrmKorvo::pItmSubViewLeaveClick},
      {&TfrmKorvo::PopupMenu, &TfrmKorvo::pItmSubViewEnter, "pItmSubViewEnter", "SubView Enter", Plain, &TfrmKorvo::pItmSubViewEnterClick},
      {&TfrmKorvo::PopupMenu, nullptr, "N1", "-", Plain, nullptr},
      {&TfrmKorvo::PopupMenu, &TfrmKorvo::pItmSubViewCreate, "pItmSubViewCreate", "SubView Create ", Plain, &TfrmKorvo::pItmSubViewCreateClick},
      {&TfrmKorvo::PopupMenu, &TfrmKorvo::pItmSubViewDestroy, "pItmSubViewDestroy", "SubView Destroy", Plain, &TfrmKorvo::pItmSubViewDestroyClick},
      {&TfrmKorvo::PopupMenu, &TfrmKorvo::pItmSubViewSetHeader, "pItmSubViewSetHeader", "SubView Set Header", Plain, &TfrmKorvo::pItmSubViewSetHeaderClick},
      {&TfrmKorvo::PopupMenu, nullptr, "N2", "-", Plain, nullptr},
      {&TfrmKorvo::PopupMenu, &TfrmKorvo::pItmSearchText, "pItmSearchText", "Search Text ...", Plain, &TfrmKorvo::pItmSearchTextClick},
      {&TfrmKorvo::PopupMenu, &TfrmKorvo::pItmCopyText, "pItmCopyText", "Copy Text", Plain, &TfrmKorvo::pItmCopyTextClick},
      {&TfrmKorvo::PopupMenu, nullptr, "N8", "-", Plain, nullptr},
      {&TfrmKorvo::PopupMenu, nullptr, "pItmHighlight", "Highlight", Submenu, nullptr},
      {&TfrmKorvo::pItmHighlight, &TfrmKorvo::pItmHighlightOn, "pItmHighlightOn", "on", Plain, &TfrmKorvo::pItmHighlightOnClick},
      {&TfrmKorvo::pItmHighlight, &TfrmKorvo::pItmHighlightOff, "pItmHighlightOff", "off", Plain, &TfrmKorvo::pItmHighlightOffClick},
      {&TfrmKorvo::pItmHighlight, &TfrmKorvo::pItmHighlightPrevOn, "pItmHighlightPrevOn", "all prev on", Plain, &TfrmKorvo::pItmHighlightPrevOnClick},
      {&TfrmKorvo::pItmHighlight, &TfrmKorvo::pItmHighlightPrevOff, "pItmHighlightPrevOff", "all prev off", Plain, &TfrmKorvo::pItmHighlightPrevOffClick},
      {&TfrmKorvo::pItmHighlight, &TfrmKorvo::pItmHighlightAllOff, "pItmHighlightAllOff", "all off", Plain, &TfrmKorvo::pItmHighlightAllOffClick},
  };
  // clang-format on
  for (const auto& r : rows) {
    // Read when the row's turn comes, not when the table is made: the rows under Highlight find
    // their menu only because the Submenu row above them has set pItmHighlight by then. Moving
    // that row below them would leave them without a valid menu.
    QMenu* menu = this->*r.Menu;
    if (r.Flags & Submenu) {
      pItmHighlight = menu->addMenu(QString::fromLatin1(r.Caption));
      pItmHighlight->setObjectName(QString::fromLatin1(r.Name));
      pItmHighlight->menuAction()->setObjectName(QString::fromLatin1(r.Name));
      continue;
    }
    // A caption "-" is a separator, which Qt draws as a line without a text.
    const bool separator = qstrcmp(r.Caption, "-") == 0;
    QAction* a = new QAction(separator ? QString() : QString::fromLatin1(r.Caption), menu);
    a->setObjectName(QString::fromLatin1(r.Name));
    a->setSeparator(separator);
    a->setCheckable(r.Flags & Checkable);
    a->setChecked(r.Flags & Checked);
    a->setEnabled(!(r.Flags & Disabled));
    a->setVisible(!(r.Flags & Hidden));
    if (r.Action) this->*r.Action = a;
    // The signal comes from a click or trigger(), not from setChecked, so updateActions can set
    // marks without starting commands. The lambda copies the handler's pointer, as the table is
    // gone when the signal comes.
    if (r.Command)
      connect(a, &QAction::triggered, this,
              [this, Command = r.Command] { RunCommand([this, Command] { (this->*Command)(); }); });
    menu->addAction(a);
  }
  for (QAction* a : recentItems())
    connect(a, &QAction::triggered, this,
            [this, a] { RunCommand([this, a] { mItmFileRecentClick(a); }); });
  // Files deleted since the list was shown drop out.
  connect(mItmFile, &QMenu::aboutToShow, this, [this] { recent_.ShowIn(recentItems(), N5); });
}

void TfrmKorvo::createPaintArea() {
  Client = new QWidget(this);
  Client->setObjectName(QStringLiteral("Client"));
  setCentralWidget(Client);
  Bevel = new QFrame(Client);
  Bevel->setObjectName(QStringLiteral("Bevel"));
  Bevel->setFrameShape(QFrame::HLine);
  Bevel->setFrameShadow(QFrame::Sunken);
  Panel = new QFrame(Client);
  Panel->setObjectName(QStringLiteral("Panel"));
  Panel->setFrameShape(QFrame::Panel);
  Panel->setFrameShadow(QFrame::Raised);
  ScrollBar = new QScrollBar(Qt::Vertical, Panel);
  ScrollBar->setObjectName(QStringLiteral("ScrollBar"));
  ScrollBar->setRange(0, 0);
  ScrollBar->setSingleStep(12);
  ScrollBar->setPageStep(0);
  // The only control that takes the keyboard: keys scroll it after the key map saw them.
  ScrollBar->setFocusPolicy(Qt::StrongFocus);
  ScrollBar->setContextMenuPolicy(Qt::NoContextMenu);
  setFocusProxy(ScrollBar);
  PaintBox = new TPaintBox(Panel, *ScrollBar);
  PaintBox->setContextMenuPolicy(Qt::CustomContextMenu);
  // The inner lambda may capture by reference, since RunCommand calls it before it returns and
  // keeps no copy.
  PaintBox->OnMouseDown = [this](Qt::MouseButton Button, Qt::KeyboardModifiers Modifiers, QPoint At,
                                 bool Double) {
    RunCommand([&] { PaintBoxMouseDown(Button, Modifiers, At, Double); });
  };
  connect(PaintBox, &QWidget::customContextMenuRequested, this,
          [this](QPoint At) { RunCommand([&] { showPopup(At); }); });
  connect(ScrollBar, &QScrollBar::valueChanged, this, [this] { ScrollBarChange(); });
  ScrollBar->installEventFilter(this);
  PaintBox->installEventFilter(this);
  Client->installEventFilter(this);
  setContextMenuPolicy(Qt::NoContextMenu);
}

// Brings the window to its first state. The designed geometry is set first, as the stored
// placement goes over it; a placement that fails is reported and the start goes on. The settings
// follow, and last the display list and its font.
void TfrmKorvo::FormCreate() {
  // The designed place and size: client 840 x 801 below the menu bar.
  setMinimumSize(750, 500);
  // A menu bar with a height hint of 22 makes the window 801 + 22 = 823 high, which leaves 801 for
  // the client.
  setGeometry(200, 200, 840, 801 + menuBar()->sizeHint().height());
  TKorvoPlacement placement(*this);
  try {
    LoadFormPlacement(placement);
  } catch (const std::exception& e) {
    dialogs_->ShowMessage(QString::fromUtf8(e.what()));
  }
  readSettings();
  applyColor();
  recent_.Load();
  recent_.ShowIn(recentItems(), N5);
  // The display list needs no retries: it holds no pixels.
  const QScreen* screen = QGuiApplication::primaryScreen();
  // Not wider than 1920: a screen of 2560 gives 1920, one of 1366 gives 1366, and without a screen
  // the width is 1920.
  OffBitmap.SetWidth(std::min(screen ? screen->geometry().width() : 1920, 1920));
  OffBitmap.SetHeight(20000);
  metrics_ = std::make_unique<TQtTextMetrics>(fontName_);
  OffBitmap.Canvas.SetMetrics(metrics_.get());
  OffBitmap.Canvas.Font.Height = fontHeight_;
  TViewer::SetFont(0);
  PaintBox->SetMetrics(metrics_.get());
}

// Applies the stored switches to items that createActions made checked, so a value of True needs
// no step. If reading fails, the message is shown and the switches not yet reached keep their
// start state.
void TfrmKorvo::readSettings() {
  try {
    TIniReg ini;
    ini.Create(DataDir + QStringLiteral("Program.ini"));
    ini.OpenKey(QStringLiteral("Program"), false);
    // A False value is a click on the item: it takes the check mark and runs the handler.
    const struct {
      const char* Key;
      QAction* Item;
    } options[] = {
        {"Menu", mItmViewMenu},
        {"SubInterface", mItmViewAutoSubInterface},
        {"IndentThen", mItmViewIndentThen},
        {"CutComments", mItmViewCutComment},
    };
    // Each trigger runs a whole RunCommand and with it updateActions, which reads the width of
    // Client, so the paint area must exist by now. RunCommand also deals with a handler's
    // exceptions; the catch below is for the settings themselves.
    for (const auto& o : options)
      if (!ini.Read(QString::fromLatin1(o.Key), true)) o.Item->trigger();
    ini.Free();
  } catch (const std::exception& e) {
    dialogs_->ShowMessage(QString::fromUtf8(e.what()));
  }
}

// The second part of the start, to be called once after the constructor, since each call connects
// the activation check again. The source named on the command line is opened last.
void TfrmKorvo::StartAfterCreate() {
  setAcceptDrops(true);
  connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState s) {
    // A depth above 0 means that a command is under way, for example one waiting in a dialog.
    // Returning to the program must not start the check in the middle of it.
    if (s == Qt::ApplicationActive && activationAttached_ && commandDepth_ == 0)
      RunCommand([this] { ApplicationEventsActivate(); });
  });
  activationAttached_ = true;
  hostWindow_ = std::make_unique<TWidgetHostWindow>(this, Panel);
  hostLink_ = std::make_unique<THostLink>(*hostWindow_);
  // The window goes on without; the terminal it may have been started from is told.
  if (!hostLink_->Listen())
    savedHooks_.ShowMessage(QStringLiteral("korvo: no host link: %1 cannot be made private")
                                .arg(hostLink_->SocketPath()));
  tStartState& start = StartState;
  if (start.StartParamCount > 0) {
    show();
    // The command line keeps the program's rule: a source that fails ends it.
    OpenSource(AbsoluteFileName(start.StartParams[1]));
    // Stands between the two calls because OpenSource empties Proc and the parse follows in
    // LoadSource. For "korvo a.pas Main" Proc becomes Main; a second parameter with a leading dash
    // is left out as a switch.
    if (start.StartParamCount > 1 && !start.StartParams[2].startsWith(u'-'))
      SourceDoc.Proc = start.StartParams[2];
    LoadSource();
    start.StartParamCount = 0;
    // This load did not go through RunCommand, so the states are refreshed by hand.
    updateActions();
  }
}

// Qt delivers the event already accepted, so a refusal has to be stated with ignore() to keep the
// window open.
void TfrmKorvo::closeEvent(QCloseEvent* Event) {
  if (FormClose())
    Event->accept();
  else
    Event->ignore();
}

// Returns whether the window may close. When SourceClosing throws ESideFile, the user chooses
// between closing without the sub views saved and staying. Staying switches resizeAttached_ on
// again, as the window goes on working.
bool TfrmKorvo::FormClose() {
  resizeAttached_ = false;
  try {
    SourceClosing();
  } catch (const ESideFile& e) {
    dialogs_->ShowMessage(e.Message());
    if (!dialogs_->AskOkCancel(QStringLiteral("Close without saving the sub views?"))) {
      resizeAttached_ = true;
      return false;
    }
  }
  // Only when closing is settled: a window that stays still needs its display list.
  OffBitmap.Clear();
  return true;
}

void TfrmKorvo::mItmFileExitClick() { close(); }

// ---- Help and Info ----

void TfrmKorvo::mItmHelpHelpClick(QObject* Sender) {
  // From the menu the viewer stays usable beside the help; the key F1 shows it modal.
  ShowKorvoHelp(this, *dialogs_, Sender == nullptr);
}

void TfrmKorvo::helpFromMenu() { mItmHelpHelpClick(mItmHelpHelp); }

void TfrmKorvo::helpByKey() { mItmHelpHelpClick(nullptr); }

void TfrmKorvo::mItmHelpInfoClick() { ShowKorvoInfo(*dialogs_); }

// The frame around a command: it drops the command when the program is ending, turns its
// exceptions into messages and then brings the menu states up to date, after a reported failure
// too. Calls may nest, as when a command triggers another item; commandDepth_ counts the levels
// and is 0 when none runs.
void TfrmKorvo::RunCommand(const std::function<void()>& Command) {
  if (ending_) return;
  ++commandDepth_;
  try {
    Command();
  } catch (const EFatal& e) {
    FatalError(e);
  } catch (const std::exception& e) {
    dialogs_->ShowMessage(QString::fromUtf8(e.what()));
  }
  --commandDepth_;
  updateActions();
}

// Derives the states from the data and not from the items: a click on a checkable item has flipped
// its mark already, and if the command changed nothing, the old mark comes back here.
void TfrmKorvo::updateActions() {
  // An empty name stands for no source, which also holds after a first open that failed on a
  // missing file.
  const bool loaded = !SourceDoc.Name.isEmpty();
  for (QAction* a : {mItmFileSaveOne, mItmFileSaveAll, mItmOptionsSaveSubViewsLocal})
    a->setEnabled(loaded);
  // "Menu" keeps its check mark whether the bar is shown or not.
  mItmViewMenu->setChecked(true);
  mItmViewFullScreen->setChecked(isMaximized());
  // Compares widths instead of remembering a click, so the mark goes at the next refresh after the
  // window got another width.
  mItmViewWidth80->setChecked(Width80Client() == Client->width());
  mItmViewAutoSubInterface->setChecked(SubInterface);
  mItmViewIndentThen->setChecked(ViewOptions.IndentThen);
  mItmViewCutComment->setChecked(ViewOptions.CutComments);
  PopupMenuPopup();
}
