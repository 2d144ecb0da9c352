// The real main window on the offscreen platform, with scripted dialogs and a private world
// of settings: each test starts a fresh window, sends keys and clicks the way a user's arrive
// (keys to the widget with the focus, clicks to the paint box), and reads what the window
// shows.
#pragma once

#include "ScriptedDialogs.h"
#include "TestKit.h"
#include "app/u_Korvo.h"
#include "model/uBlock.h"
#include "view/uViewer.h"

#include <QAction>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

class TPaintBox;

class KorvoWindowTest : public ::testing::Test {
 public:  // table rows act on the fixture through a reference
  void SetUp() override;
  void TearDown() override;

  // A fresh window on the settings as they are now (Program.ini, Forms.ini), started with the
  // command-line parameters Params (file, procedure).
  void Start(const QStringList& Params = {});
  void Restart(const QStringList& Params = {});

  QString Path(const QString& Name) const { return Temp.filePath(Name); }
  QString Write(const QString& Name, const QString& Text);
  // Opens the file through the open dialog (F4), as a user does.
  void Open(const QString& Path);

  QAction* Item(const char* Name) const;
  QScrollBar* Scroll() const;
  QWidget* Box() const;
  QWidget* ClientArea() const;

  void Key(int Key, Qt::KeyboardModifiers Modifiers = Qt::NoModifier);
  void KeyUp(int Key);
  // A press of Button on the middle of block B's top line, in paint-box coordinates.
  void Click(pBlockInfo B, Qt::KeyboardModifiers Modifiers = Qt::NoModifier,
             Qt::MouseButton Button = Qt::LeftButton);
  void DoubleClick(pBlockInfo B, Qt::KeyboardModifiers Modifiers = Qt::NoModifier);
  QPoint PointOf(pBlockInfo B) const;
  void Wheel(int Delta);
  void ResizeTo(int Width, int Height);
  void Select(pBlockInfo First, pBlockInfo Last = nullptr);

  // The window's own steps, for the cases no input reaches on its own.
  void ScrollToBlock(pBlockInfo B);
  void Activate();
  void Popup();
  bool MenuBarShown() const;
  // Makes the file's last-write time differ from the one the window took.
  static void Touch(const QString& Path);

  static pBlockInfo B(uint32_t Nr) { return TBlock::BlockByNr(Nr); }
  QString Title() const { return Window->windowTitle(); }
  bool Open() const { return Window->isVisible(); }

  QTemporaryDir Temp;
  TScriptedDialogs* Dialogs = nullptr;  // owned by the window
  std::unique_ptr<TfrmKorvo> Window;

 private:
  std::optional<QByteArray> savedRuntime_;
};

// A program whose begin..end holds Count if blocks, each two lines: tall enough to scroll.
QString LongProgram(int Count);

// A unit with a fixed view per procedure and the interface folded: the main view shows the
// unit; Work's view holds its begin..end with an if, a loop and a repeat.
extern const char* const DemoUnit;
