#include "platform/Process.h"
#include "support/TempFolder.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

TEST(Process, RunsWithArgumentsAndWaits)
{
    TempFolder folder;
    const QString out = folder.file(QStringLiteral("out.txt"));
    // The argument reaches the program as one word, blanks and quotes included: no shell.
    const auto r = process::runAndWait(QStringLiteral("/bin/sh"),
                                       {QStringLiteral("-c"), QStringLiteral("printf '%s' \"$1\" > \"$2\"; exit 3"),
                                        QStringLiteral("x"), QStringLiteral("a b; 'c'"), out});
    EXPECT_TRUE(r.started);
    EXPECT_EQ(r.exitCode, 3);
    QFile f(out);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("a b; 'c'"));
}

TEST(Process, MissingProgramDoesNotStart)
{
    EXPECT_FALSE(process::runAndWait(QStringLiteral("/nonexistent/Kalmiset"), {}).started);
    EXPECT_FALSE(process::startDetached(QStringLiteral("/nonexistent/Kalmiset"), {}).started);
}

}  // namespace
