/*
 * Accepts local connections, cuts their bytes into fixed 24-byte messages and acts on the window
 * through IHostWindow. Data runs from Accept through ReadMessages to KorvoMessage, whose result is
 * written back on the same connection. Sub-code 0 nests a second exchange inside the first: DoSend
 * writes the viewer's own message and blocks in AwaitAnswer before the outer result goes out.
 * Because that wait, or End, can close or delete a connection, the code checks ended_ and the
 * socket again after such calls.
 */
#include "app/uHostLink.h"

#include "app/uPrivateFolder.h"
#include "model/uGlobalData.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>
#include <QWidget>
#include <QtEndian>
#include <algorithm>
#include <cstdlib>
#include <sys/socket.h>
#include <unistd.h>

int64_t HostWnd = 0;

namespace {

constexpr qint64 MessageBytes = 3 * 8;
constexpr qint64 ResultBytes = 8;

// Flushing hands the bytes to the socket at once instead of waiting for the event loop, which
// DoSend blocks right afterwards.
void WriteInt64s(QLocalSocket* To, std::initializer_list<int64_t> Values) {
  QByteArray bytes;
  for (int64_t v : Values) {
    char le[8];
    qToLittleEndian(v, le);
    bytes.append(le, 8);
  }
  To->write(bytes);
  To->flush();
}

// Index counts 8-byte fields, not bytes; Bytes must hold at least 8 * (Index + 1) bytes.
int64_t Int64At(const QByteArray& Bytes, int Index) {
  return qFromLittleEndian<int64_t>(Bytes.constData() + 8 * Index);
}

}  // namespace

int64_t TWidgetHostWindow::MainWindowId() { return int64_t(main_->winId()); }

int64_t TWidgetHostWindow::PanelId() { return int64_t(panel_->winId()); }

// The host gives outer sizes but QWidget::resize takes the inner one, so the frame is subtracted:
// 800 x 600 with a frame of 2 x 30 becomes 798 x 570. A size smaller than the frame is held at 0.
void TWidgetHostWindow::ResizeTo(int Width, int Height) {
  const QSize frame = main_->frameGeometry().size() - main_->geometry().size();
  main_->resize(std::max(Width - frame.width(), 0), std::max(Height - frame.height(), 0));
}

void TWidgetHostWindow::FatalEnd(const QString& Message) {
  // An exit code set earlier is kept; only a 0 is turned into a failure.
  if (ExitCode == 0) ExitCode = ExitFailure;
  MessageHooks.ShowFatal(Message);
  MessageHooks.Exit(ExitCode);
  std::_Exit(ExitCode);  // a hook that returns must not let the viewer go on
}

// The kernel supplies these credentials, not the peer's messages. A failed query counts as another
// user.
bool PeerIsUser(intptr_t SocketDescriptor, uid_t Uid) {
  ucred cred{};
  socklen_t len = sizeof cred;
  if (getsockopt(int(SocketDescriptor), SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0) return false;
  return len == sizeof cred && cred.uid == Uid;
}

THostLink::THostLink(IHostWindow& Window) : THostLink(Window, tOptions{}) {}

THostLink::THostLink(IHostWindow& Window, const tOptions& Options)
    : window_(Window), options_(Options), server_(new QLocalServer(this)) {
  if (options_.PeerUid == uid_t(-1)) options_.PeerUid = getuid();
  server_->setSocketOptions(QLocalServer::UserAccessOption);
  connect(server_, &QLocalServer::newConnection, this, &THostLink::Accept);
}

THostLink::~THostLink() = default;

QString THostLink::SocketPath() const {
  return PrivateFolderPath() + u'/' + QString::number(QCoreApplication::applicationPid());
}

// The folder must be private before the old socket is removed and the new one made in it.
bool THostLink::Listen() {
  if (!MakePrivateFolder(PrivateFolderPath(), getuid())) return false;
  // A socket of this process id in the user's own folder is left over from a dead viewer.
  QLocalServer::removeServer(SocketPath());
  return server_->listen(SocketPath());
}

void THostLink::Accept() {
  while (QLocalSocket* c = server_->nextPendingConnection()) {
    connect(c, &QLocalSocket::disconnected, c, &QObject::deleteLater);
    if (ended_ || !PeerIsUser(c->socketDescriptor(), options_.PeerUid)) {
      c->abort();
      c->deleteLater();
      continue;
    }
    // The timer is a child of the socket and goes with it; ReadMessages finds it by its object
    // name.
    auto* incomplete = new QTimer(c);  // a message cut short must not hold the connection
    incomplete->setSingleShot(true);
    incomplete->setInterval(options_.MessageMs);
    incomplete->setObjectName(QStringLiteral("incomplete"));
    connect(incomplete, &QTimer::timeout, c, &QLocalSocket::abort);
    connect(c, &QLocalSocket::readyRead, this, [this, c] { ReadMessages(c); });
  }
}

// One readyRead may bring several messages or part of one, so whole messages are handled in a loop
// and a remainder stays in the socket's buffer. With 30 bytes, 24 are handled and 6 wait under the
// timer.
void THostLink::ReadMessages(QLocalSocket* Connection) {
  QPointer<QLocalSocket> c = Connection;
  while (c && !ended_ && c->bytesAvailable() >= MessageBytes) {
    const QByteArray m = c->read(MessageBytes);
    if (Int64At(m, 0) != KorvoMsg) {
      c->abort();
      return;
    }
    const int64_t result = KorvoMessage(c, Int64At(m, 1), Int64At(m, 2));
    if (!c || ended_ || c->state() != QLocalSocket::ConnectedState) return;
    WriteInt64s(c, {result});
  }
  if (!c || ended_) return;
  auto* incomplete = c->findChild<QTimer*>(QStringLiteral("incomplete"));
  // A timer already running is not restarted, so a peer sending single bytes cannot keep extending
  // its time.
  if (c->bytesAvailable() == 0)
    incomplete->stop();
  else if (!incomplete->isActive())
    incomplete->start();
}

int64_t THostLink::KorvoMessage(QLocalSocket* From, int64_t WParam, int64_t LParam) {
  switch (WParam & 0xFF) {
    case 0:
      // The host must be recorded before DoSend, which writes to host_.
      HostWnd = LParam;
      host_ = From;
      DoSend(window_.PanelId());
      break;
    case 1:
      break;
    case 2:
      // Two 16-bit halves: 0x02580320 means 800 wide and 600 high.
      window_.ResizeTo(int(LParam & 0xFFFF), int((LParam >> 16) & 0xFFFF));
      break;
    default:
      End(QStringLiteral("Fehler in KorvoMessage = ") + QString::number(KorvoMsg));
  }
  return 0;
}

void THostLink::DoSend(int64_t LParam) {
  int64_t result = 0;  // a host that is gone accepts
  if (host_ && host_->state() == QLocalSocket::ConnectedState) {
    WriteInt64s(host_, {KorvoMsg, window_.MainWindowId(), LParam});
    // Qt does not emit readyRead recursively, so while ReadMessages is still running the answer is
    // left for AwaitAnswer to read.
    result = AwaitAnswer(host_);
  }
  if (result > 0) End(QStringLiteral("Fehler in DoSend, Message = ") + QString::number(LParam));
}

int64_t THostLink::AwaitAnswer(QLocalSocket* Connection) {
  // Synchronous like the window message it stands for, but bounded.
  const QDeadlineTimer deadline(options_.AnswerMs);
  while (Connection->bytesAvailable() < ResultBytes) {
    if (deadline.hasExpired() || !Connection->waitForReadyRead(int(deadline.remainingTime()))) {
      // A late answer would be read as the start of a message: the connection goes.
      Connection->abort();
      return 0;
    }
  }
  return Int64At(Connection->read(ResultBytes), 0);
}

void THostLink::End(const QString& Message) {
  // No host waits on a viewer that is ending, and no new one gets in while it shows why.
  ended_ = true;
  server_->close();
  // Accepted sockets are children of the server, so this reaches the host's connection too. ended_
  // is already set, which stops any ReadMessages loop further up the stack.
  for (QLocalSocket* c : server_->findChildren<QLocalSocket*>()) c->abort();
  window_.FatalEnd(Message);
}
