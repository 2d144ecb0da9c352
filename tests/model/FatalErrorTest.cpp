// FatalError ends the process with the exit code: a parse failure's 7, 1 for the rest.
#include "TestKit.h"

#include "scan/uScan.h"

#include <gtest/gtest.h>

namespace {

TEST(FatalErrorDeathTest, OtherFatalErrorsEndWithExitCodeOne) {
  EXPECT_EXIT(
      {
        ExitCode = 0;
        FatalError(errFileNotFound, QStringLiteral("x.pas"));
      },
      testing::ExitedWithCode(1), "File \"x.pas\" not found");
}

TEST(FatalErrorDeathTest, ParseFailureEndsWithExitCodeSeven) {
  EXPECT_EXIT(
      {
        ExitCode = 0;
        TestKit::SetSource(QStringLiteral("program P;\nbegin\n  until x;\nend.\n"));
        ParsePascal();
      },
      testing::ExitedWithCode(7), "Scanner/Parser Error");
}

}  // namespace
