// A private world for each settings test: the user's config and data folders and the system
// config folder all lie in a fresh temporary folder, so no test touches a real setting.
#pragma once

#include "FileSizeLimit.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>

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
