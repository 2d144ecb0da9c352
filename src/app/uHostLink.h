// uHostLink: another program, the host, drives the viewer through message $0463 over a local
// socket. Each viewer listens at "<private folder>/<process id>" (uPrivateFolder), and only
// processes of the same user get in.
//
// A message is three little-endian int64: the number ($0463), WParam and LParam; the viewer
// answers each with one int64 result (0). The low byte of WParam is the sub-code:
//   0  LParam is the host's window handle (HostWnd); before the result the viewer sends its
//      own message back over the same connection, WParam its main window's id and LParam its
//      panel's id, and waits for the host's int64 result to it: a positive one is a refusal,
//      which ends the viewer.
//   1  nothing.
//   2  LParam bits 0..15 outer width, 16..31 outer height; the minimum size still holds.
//   any other sub-code ends the viewer.
// Anything but $0463 as the number, or a message that does not arrive whole in time, closes
// that connection and nothing else.
//
// The window stands behind IHostWindow, so that the link can be driven against a stand-in.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <cstdint>
#include <sys/types.h>

class QLocalServer;
class QLocalSocket;
class QWidget;

constexpr int64_t KorvoMsg = 0x0463;

// What the link needs of the main window.
class IHostWindow {
 public:
  virtual ~IHostWindow() = default;
  virtual int64_t MainWindowId() = 0;  // the native window id of the main window
  virtual int64_t PanelId() = 0;       // of the panel that holds the diagram
  // Outer size; the left and top edges stay, the window's minimum size holds.
  virtual void ResizeTo(int Width, int Height) = 0;
  // Shows Message and ends the program, as a fatal error does.
  virtual void FatalEnd(const QString& Message) = 0;
};

// The main window and its panel as the link sees them.
class TWidgetHostWindow final : public IHostWindow {
 public:
  TWidgetHostWindow(QWidget* Main, QWidget* Panel) : main_(Main), panel_(Panel) {}
  int64_t MainWindowId() override;
  int64_t PanelId() override;
  void ResizeTo(int Width, int Height) override;
  [[noreturn]] void FatalEnd(const QString& Message) override;

 private:
  QWidget* main_;
  QWidget* panel_;
};

// The host's window handle: 0 until a sub-code 0 names one, then the last one named.
extern int64_t HostWnd;

// Whether the process at the other end of the connected local socket runs as Uid.
bool PeerIsUser(intptr_t SocketDescriptor, uid_t Uid);

class THostLink : public QObject {
  Q_OBJECT

 public:
  struct tOptions {
    int MessageMs = 2000;  // from the first byte of a message to its last
    // A host that does not answer the viewer's message in this time counts as gone: its
    // connection is closed and the answer taken as 0, so a hung host cannot hang the viewer.
    int AnswerMs = 3000;
    uid_t PeerUid = uid_t(-1);  // the user whose processes get in; -1: the viewer's own
  };

  explicit THostLink(IHostWindow& Window);
  THostLink(IHostWindow& Window, const tOptions& Options);
  ~THostLink() override;

  // Listens in the private folder; false when the folder is not private or the socket cannot
  // be made. The viewer works on without a link then.
  bool Listen();
  QString SocketPath() const;

 private:
  // The message handler: acts on the sub-code and gives the message's result. From is the
  // connection the message came by, the host's from sub-code 0 on.
  int64_t KorvoMessage(QLocalSocket* From, int64_t WParam, int64_t LParam);
  // Sends $0463 with the main window's id and LParam to the host and waits for its result;
  // a positive one ends the viewer.
  void DoSend(int64_t LParam);

  void Accept();
  void ReadMessages(QLocalSocket* Connection);
  int64_t AwaitAnswer(QLocalSocket* Connection);
  void End(const QString& Message);

  IHostWindow& window_;
  tOptions options_;
  QLocalServer* server_;
  QPointer<QLocalSocket> host_;
  bool ended_ = false;  // a fatal end that a stand-in window let return
};
