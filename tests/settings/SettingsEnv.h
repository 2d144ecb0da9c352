// A private world for each settings test: the user's config and data folders and the system
// config folder all lie in a fresh temporary folder, so no test touches a real setting.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <csignal>

class SettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(Temp.isValid());
    qputenv("XDG_CONFIG_HOME", Path("config").toUtf8());
    qputenv("XDG_CONFIG_DIRS", Path("system").toUtf8());
    qputenv("XDG_DATA_HOME", Path("data").toUtf8());
  }
  QString Path(const QString& Relative) const { return Temp.path() + u'/' + Relative; }

  static QByteArray ReadBytes(const QString& File) {
    QFile f(File);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }
  static void WriteBytes(const QString& File, const QByteArray& Bytes) {
    QFile f(File);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << File.toStdString();
    f.write(Bytes);
  }

  QTemporaryDir Temp;
};

// While alive, no file can grow beyond Bytes: writes fail as on a full disk. Works for root
// too, which ignores file permissions.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t Bytes) {
    saved_signal_ = std::signal(SIGXFSZ, SIG_IGN);
    getrlimit(RLIMIT_FSIZE, &saved_);
    rlimit limited = saved_;
    limited.rlim_cur = Bytes;
    setrlimit(RLIMIT_FSIZE, &limited);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &saved_);
    std::signal(SIGXFSZ, saved_signal_);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit saved_{};
  void (*saved_signal_)(int) = nullptr;
};
