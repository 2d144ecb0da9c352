// The host link over its real socket: a host made of plain POSIX socket calls runs on a
// thread of its own while the viewer's side handles its messages in the event loop, against
// a window that records what ends the program instead of ending it.
#include "app/uHostLink.h"
#include "app/uPrivateFolder.h"
#include "TestKit.h"
#include "model/uGlobalData.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QWidget>
#include <gtest/gtest.h>
#include <atomic>
#include <functional>
#include <optional>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace {

// A host: one connection to the viewer's socket.
class TRawHost {
 public:
  // A failed connect leaves fd_ at -1, and each later call then does nothing or reports nothing,
  // so a host that got no connection fails on a test's expectations instead of on a bad
  // descriptor.
  explicit TRawHost(const QString& Path) {
    fd_ = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    const QByteArray p = QFile::encodeName(Path);
    // At most sizeof a.sun_path - 1 bytes are copied. The last byte stays zero from the
    // initializer, so even a path that had to be cut ends properly.
    std::memcpy(a.sun_path, p.constData(), std::min<size_t>(p.size(), sizeof a.sun_path - 1));
    if (connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) Close();
  }
  ~TRawHost() { Close(); }
  bool Connected() const { return fd_ >= 0; }
  // Safe to repeat: fd_ goes to -1 after the first close. A second close of the old number could
  // hit a descriptor that the link, in the same process, has opened since.
  void Close() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
  }
  void SendBytes(const QByteArray& Bytes) {
    // Without MSG_NOSIGNAL, a send to a connection the viewer has already closed would raise
    // SIGPIPE and end the whole test program. The result is dropped because a lost connection
    // shows at the next read.
    if (fd_ >= 0) (void)!send(fd_, Bytes.constData(), size_t(Bytes.size()), MSG_NOSIGNAL);
  }
  // All values leave in one send. A message is three of them, 24 bytes; an answer to the viewer is
  // one, 8 bytes.
  void Send(std::initializer_list<int64_t> Values) {
    QByteArray b;
    for (int64_t v : Values) b.append(reinterpret_cast<const char*>(&v), 8);  // little-endian host
    SendBytes(b);
  }
  // The next int64 from the viewer; nothing when it closed the connection or said nothing in
  // time.
  std::optional<int64_t> Read(int TimeoutMs = 5000) {
    int64_t v = 0;
    size_t got = 0;
    // A stream socket may hand over a value in pieces, so the bytes are collected until there are
    // eight. TimeoutMs limits each wait, not the whole value.
    while (fd_ >= 0 && got < 8) {
      pollfd p{fd_, POLLIN, 0};
      if (poll(&p, 1, TimeoutMs) <= 0) return std::nullopt;
      const ssize_t n = recv(fd_, reinterpret_cast<char*>(&v) + got, 8 - got, 0);
      if (n <= 0) return std::nullopt;
      got += size_t(n);
    }
    return got == 8 ? std::optional<int64_t>(v) : std::nullopt;
  }
  // True when the viewer closes the connection within the time (a reset, when it closed
  // with bytes of ours unread).
  bool ClosedByViewer(int TimeoutMs = 5000) {
    pollfd p{fd_, POLLIN, 0};
    char c;
    // A byte that arrives counts as "not closed", so whatever the viewer has sent must be read
    // before this is asked.
    return fd_ >= 0 && poll(&p, 1, TimeoutMs) == 1 && recv(fd_, &c, 1, 0) <= 0;
  }

 private:
  int fd_ = -1;
};

// The widget side for ids and sizes; fatal ends are recorded, and the link stops by itself.
class TRecordingWindow final : public IHostWindow {
 public:
  TRecordingWindow() : panel_(new QWidget(&main_)), widgets_(&main_, panel_) {
    main_.setMinimumSize(750, 500);
    main_.setGeometry(120, 80, 1000, 700);
  }
  int64_t MainWindowId() override { return widgets_.MainWindowId(); }
  int64_t PanelId() override { return widgets_.PanelId(); }
  void ResizeTo(int Width, int Height) override { widgets_.ResizeTo(Width, Height); }
  void FatalEnd(const QString& Message) override { Fatal << Message; }

  // Must stay declared before panel_ and widgets_: both are built from its address, and members
  // are initialized in the order of their declaration.
  QWidget main_;
  QStringList Fatal;

 private:
  QWidget* panel_;
  TWidgetHostWindow widgets_;
};

class HostLink : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(runtime_.isValid());
    // qgetenv gives a null array for a variable that is not set and an empty one for a variable
    // set to nothing. TearDown needs that difference to put back the exact state.
    savedRuntime_ = qgetenv("XDG_RUNTIME_DIR");
    qputenv("XDG_RUNTIME_DIR", runtime_.path().toUtf8());
    // HostWnd is a global that outlives a test, so a value left by an earlier one would spoil the
    // checks for 0.
    HostWnd = 0;
  }
  void TearDown() override {
    if (savedRuntime_.isNull())
      qunsetenv("XDG_RUNTIME_DIR");
    else
      qputenv("XDG_RUNTIME_DIR", savedRuntime_);
  }

  // Starts a link with Options, runs Host on its own thread while the event loop turns.
  void Run(const THostLink::tOptions& Options, const std::function<void(const QString&)>& Host) {
    THostLink link(window_, Options);
    // Listening comes before the thread starts, so the host cannot try to connect too early.
    ASSERT_TRUE(link.Listen());
    std::atomic<bool> done = false;
    std::thread host([&] {
      Host(link.SocketPath());
      done = true;
    });
    const QDeadlineTimer limit(20000);
    while (!done && !limit.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    // After the join, the variables the host filled through its captured references can be read
    // without a lock.
    host.join();
  }
  void Run(const std::function<void(const QString&)>& Host) { Run(THostLink::tOptions{}, Host); }

  QTemporaryDir runtime_;
  QByteArray savedRuntime_;
  TRecordingWindow window_;
};

TEST_F(HostLink, SubCodeZeroIsAnsweredWithBothIdsBeforeItsResult) {
  // The low byte alone selects the sub-code: 0x0000, 0x0100 and 0x7F00 all end in 00 and must
  // behave alike. The last case answers -5 to show that a negative answer is accepted as 0 is.
  const struct {
    int64_t wParam;
    int64_t hostAnswer;  // to the viewer's message; not positive: accepted
  } cases[] = {{0x0000, 0}, {0x0100, 0}, {0x7F00, -5}};
  for (const auto& c : cases) {
    std::optional<int64_t> number, wParam, lParam, result;
    Run([&](const QString& Path) {
      TRawHost host(Path);
      host.Send({KorvoMsg, c.wParam, 4242});
      // The comma operator runs the reads from left to right, which keeps them in the order the
      // values were sent.
      number = host.Read(), wParam = host.Read(), lParam = host.Read();
      host.Send({c.hostAnswer});
      result = host.Read();
    });
    EXPECT_EQ(number, KorvoMsg) << c.wParam;
    EXPECT_EQ(wParam, window_.MainWindowId()) << c.wParam;
    EXPECT_EQ(lParam, window_.PanelId()) << c.wParam;
    // Rules out that the two comparisons above pass on ids that are both zero or both the same.
    EXPECT_NE(window_.MainWindowId(), 0);
    EXPECT_NE(window_.MainWindowId(), window_.PanelId());
    EXPECT_EQ(result, 0) << c.wParam;
    EXPECT_EQ(HostWnd, 4242);
    EXPECT_TRUE(window_.Fatal.isEmpty());
  }
}

TEST_F(HostLink, APositiveAnswerEndsTheViewerWithItsMessage) {
  bool closed = false;
  Run([&](const QString& Path) {
    TRawHost host(Path);
    host.Send({KorvoMsg, 0, 7});
    // The viewer's three values are taken off the socket first; otherwise ClosedByViewer would
    // find one of their bytes and report an open connection.
    for (int i = 0; i < 3; ++i) host.Read();
    host.Send({1});
    closed = host.ClosedByViewer();
  });
  EXPECT_EQ(window_.Fatal, QStringList{QStringLiteral("Fehler in DoSend, Message = ") +
                                       QString::number(window_.PanelId())});
  EXPECT_TRUE(closed);  // no result: the viewer is gone
}

TEST_F(HostLink, SubCodeOneChangesNothingAndOneWriteMayHoldTwoMessages) {
  std::optional<int64_t> r1, r2;
  Run([&](const QString& Path) {
    TRawHost host(Path);
    // The third value, 600 * 65536 + 900 = 39322500, is the one that sub-code 2 reads as 900 x
    // 600. The unchanged geometry below therefore shows that sub-code 1 ignores it.
    host.Send({KorvoMsg, 1, (600 << 16) | 900, KorvoMsg, 0x0201, (600 << 16) | 900});
    r1 = host.Read(), r2 = host.Read();
  });
  EXPECT_EQ(r1, 0);
  EXPECT_EQ(r2, 0);  // 0x0201 is sub-code 1
  EXPECT_EQ(window_.main_.geometry(), QRect(120, 80, 1000, 700));
  EXPECT_EQ(HostWnd, 0);
  EXPECT_TRUE(window_.Fatal.isEmpty());
}

TEST_F(HostLink, SubCodeTwoSetsTheOuterSizeKeepsTheEdgesAndTheMinimum) {
  QWidget& w = window_.main_;
  // Packs the width into bits 0 to 15 and the height into bits 16 to 31. Each call runs a new link
  // and connection on the same window, so the sizes build on each other.
  const auto resize = [&](int Width, int Height) {
    std::optional<int64_t> result;
    Run([&](const QString& Path) {
      TRawHost host(Path);
      // Bits above 31 are no part of the size.
      host.Send({KorvoMsg, 2, (int64_t(0x7777) << 32) | (int64_t(Height) << 16) | Width});
      result = host.Read();
    });
    return result;
  };
  const QPoint edges = w.frameGeometry().topLeft();
  EXPECT_EQ(resize(900, 600), 0);
  EXPECT_EQ(w.frameGeometry(), QRect(edges, QSize(900, 600)));
  // 300 is below the minimum width of 750, so the width stops there while the height of 600 is
  // taken as asked: each side is limited on its own.
  EXPECT_EQ(resize(300, 600), 0);
  EXPECT_EQ(w.width(), 750);
  EXPECT_EQ(w.frameGeometry().height(), 600);
  EXPECT_EQ(resize(0, 0), 0);
  EXPECT_EQ(w.size(), QSize(750, 500));
  EXPECT_EQ(w.frameGeometry().topLeft(), edges);
  EXPECT_TRUE(window_.Fatal.isEmpty());
}

TEST_F(HostLink, AnUnknownSubCodeEndsTheViewer) {
  bool closed = false;
  Run([&](const QString& Path) {
    TRawHost host(Path);
    host.Send({KorvoMsg, 0x0003, 0});
    // True only if the connection ends without a single byte, so this also shows that an unknown
    // sub-code gets no result.
    closed = host.ClosedByViewer();
  });
  EXPECT_EQ(window_.Fatal, QStringList{QStringLiteral("Fehler in KorvoMessage = 1123")});
  EXPECT_TRUE(closed);
}

TEST_F(HostLink, GarbageAndShortMessagesCloseOnlyTheirConnection) {
  THostLink::tOptions quick;
  // 200 ms is far below the 5000 ms that ClosedByViewer waits, so a close that depends on this
  // limit is seen in time.
  quick.MessageMs = 200;
  bool garbageClosed = false, shortClosed = false;
  std::optional<int64_t> before, after;
  Run(quick, [&](const QString& Path) {
    TRawHost good(Path), garbage(Path), cut(Path);
    good.Send({KorvoMsg, 1, 0});
    before = good.Read();
    // 24 bytes are the full length of a message, so this one can only be refused for its content.
    // The 10 bytes of the other connection stop inside the second value.
    garbage.SendBytes(QByteArray(24, '\xA5'));
    cut.SendBytes(QByteArray(10, '\0'));
    garbageClosed = garbage.ClosedByViewer();
    shortClosed = cut.ClosedByViewer();
    // The first connection is used again after both others were closed, which shows that they did
    // not take it or the link down with them.
    good.Send({KorvoMsg, 1, 0});
    after = good.Read();
  });
  EXPECT_TRUE(garbageClosed);
  EXPECT_TRUE(shortClosed);
  EXPECT_EQ(before, 0);
  EXPECT_EQ(after, 0);
  EXPECT_TRUE(window_.Fatal.isEmpty());
}

TEST_F(HostLink, AHostThatNeverAnswersLosesItsConnectionNotTheViewer) {
  THostLink::tOptions quick;
  quick.AnswerMs = 200;
  bool closed = false;
  std::optional<int64_t> later;
  Run(quick, [&](const QString& Path) {
    TRawHost hung(Path);
    hung.Send({KorvoMsg, 0, 99});
    for (int i = 0; i < 3; ++i) hung.Read();
    closed = hung.ClosedByViewer();  // without answering
    // A new connection after the timeout shows that the link has left its wait for the answer and
    // still serves hosts.
    TRawHost next(Path);
    next.Send({KorvoMsg, 1, 0});
    later = next.Read();
  });
  EXPECT_TRUE(closed);
  EXPECT_EQ(later, 0);
  EXPECT_TRUE(window_.Fatal.isEmpty());  // taken as accepted
}

TEST_F(HostLink, APeerOfAnotherUserIsRefused) {
  THostLink::tOptions other;
  // Expecting a different user makes this very process the stranger, so the test needs no second
  // account.
  other.PeerUid = getuid() + 1;
  bool closed = false;
  Run(other, [&](const QString& Path) {
    TRawHost host(Path);
    host.Send({KorvoMsg, 2, (600 << 16) | 900});
    closed = host.ClosedByViewer();
  });
  EXPECT_TRUE(closed);
  // The message asked for 900 x 600; the untouched size shows that it was not carried out before
  // the close.
  EXPECT_EQ(window_.main_.size(), QSize(1000, 700));
}

TEST_F(HostLink, TheExampleHostTalksToTheViewer) {
  THostLink link(window_);
  ASSERT_TRUE(link.Listen());
  QProcess host;
  host.start(QStringLiteral("python3"),
             {TestKit::SourcePath(QStringLiteral("examples/korvo-host.py")),
              QStringLiteral("--pid"), QString::number(QCoreApplication::applicationPid()),
              QStringLiteral("--size"), QStringLiteral("900"), QStringLiteral("600")});
  const QDeadlineTimer limit(20000);
  // The loop serves both sides: the link's sockets and the news of the process's end arrive
  // through the same events.
  while (host.state() != QProcess::NotRunning && !limit.hasExpired())
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  ASSERT_EQ(host.exitCode(), 0) << host.readAllStandardError().toStdString();
  EXPECT_EQ(QString::fromUtf8(host.readAllStandardOutput()),
            QStringLiteral("main window %1, panel %2, result 0\nsize 900 x 600, result 0\n")
                .arg(window_.MainWindowId())
                .arg(window_.PanelId()));
  EXPECT_EQ(window_.main_.frameGeometry().size(), QSize(900, 600));
  EXPECT_EQ(HostWnd, 0x4B4F52);
}

TEST(HostLinkPeer, OnlyTheSameUserIsAccepted) {
  int fds[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
  // Both ends of a socket pair belong to this process, so the peer's user is its own.
  EXPECT_TRUE(PeerIsUser(fds[0], getuid()));
  EXPECT_FALSE(PeerIsUser(fds[0], getuid() + 1));
  close(fds[0]);
  close(fds[1]);
  EXPECT_FALSE(PeerIsUser(fds[0], getuid()));  // no socket at all
}

TEST(HostLinkFolder, OnlyARealFolderOfTheUserIsPrivate) {
  QTemporaryDir temp;
  ASSERT_TRUE(temp.isValid());
  const QString dir = temp.filePath(QStringLiteral("link"));
  // lstat looks at the path itself and does not follow a link. The mask drops the file type, so a
  // folder's 040700 compares as 0700.
  const auto mode = [](const QString& Path) {
    struct stat st {};
    lstat(QFile::encodeName(Path).constData(), &st);
    return st.st_mode & 07777;
  };
  ASSERT_TRUE(MakePrivateFolder(dir, getuid()));
  EXPECT_EQ(mode(dir), 0700u);
  chmod(QFile::encodeName(dir).constData(), 0755);
  EXPECT_TRUE(MakePrivateFolder(dir, getuid()));
  EXPECT_EQ(mode(dir), 0700u);  // tightened
  EXPECT_FALSE(MakePrivateFolder(dir, getuid() + 1));

  const QString link = temp.filePath(QStringLiteral("planted"));
  // The link leads to a folder that has just passed, so the refusal is due to the link alone.
  ASSERT_TRUE(QFile::link(dir, link));
  EXPECT_FALSE(MakePrivateFolder(link, getuid()));
  const QString file = temp.filePath(QStringLiteral("file"));
  QFile(file).open(QIODevice::WriteOnly);
  EXPECT_FALSE(MakePrivateFolder(file, getuid()));
  EXPECT_FALSE(MakePrivateFolder(temp.filePath(QStringLiteral("no/such/parent")), getuid()));
}

TEST_F(HostLink, ListensInThePrivateFolderUnderTheProcessId) {
  THostLink link(window_);
  ASSERT_TRUE(link.Listen());
  EXPECT_EQ(link.SocketPath(), runtime_.path() + QStringLiteral("/korvo-") +
                                   QString::number(getuid()) + u'/' +
                                   QString::number(QCoreApplication::applicationPid()));
  struct stat st {};
  ASSERT_EQ(stat(QFile::encodeName(link.SocketPath()).constData(), &st), 0);
  EXPECT_TRUE(S_ISSOCK(st.st_mode));
  // The first link is still alive here, so its socket file is in place when the second one
  // listens.
  THostLink again(window_);  // a socket file already under this id is replaced
  EXPECT_TRUE(again.Listen());
}

TEST(HostWindowDeathTest, FatalEndShowsTheMessageAndEndsWithExitCodeOne) {
  // This style starts the test program anew for the child instead of only forking it, which
  // matters when other threads may be running.
  testing::FLAGS_gtest_death_test_style = "threadsafe";
  QWidget main;
  TWidgetHostWindow window(&main, &main);
  // The block runs in the child, so this process survives and its ExitCode is untouched. Setting 0
  // first there means that the 1 must come from FatalEnd.
  EXPECT_EXIT(
      {
        ExitCode = 0;
        window.FatalEnd(QStringLiteral("Fehler in KorvoMessage = 1123"));
      },
      testing::ExitedWithCode(1), "Fehler in KorvoMessage = 1123");
}

}  // namespace
