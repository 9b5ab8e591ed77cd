/*
 * Checks process's ways of starting a program: runAndWait, startDetached, and runKeepingEvents,
 * which waits up to a time limit while still running the event loop. Results report whether the
 * program started, its exit code and whether the limit ran out; /bin/sh scripts produce each
 * outcome.
 */
#include "platform/Process.h"
#include "support/TempFolder.h"

#include <QFile>
#include <QTimer>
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
    // Under sh -c the word after the script becomes $0, so $1 is the argument with its blanks and
    // quotes and $2 the output path; exit status 3 comes back as exitCode.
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

struct KeepingEventsCase {
    const char* name;
    const char* script;   // null: a file that is no program
    bool started;
    int exitCode;
    bool timedOut;
};
void PrintTo(const KeepingEventsCase& c, std::ostream* os) { *os << c.name; }

class KeepingEvents : public ::testing::TestWithParam<KeepingEventsCase> {};

TEST_P(KeepingEvents, ReportsHowTheProgramEnded)
{
    TempFolder folder;
    const QString program = folder.file(QStringLiteral("setup"));
    QFile f(program);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // A script gets a shell line in front; the null case writes plain text and never gets the
    // execute bit, so it cannot start.
    f.write(GetParam().script ? QByteArray("#!/bin/sh\n") + GetParam().script : QByteArray("no program"));
    f.close();
    if (GetParam().script)
        f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
    // The 300 ms limit is used only where a time-out is expected; otherwise 60 s lies far above
    // what these scripts take.
    const auto r = process::runKeepingEvents(program, {QStringLiteral("a b")}, GetParam().timedOut ? 300 : 60000);
    EXPECT_EQ(r.started, GetParam().started);
    EXPECT_EQ(r.exitCode, GetParam().exitCode);
    EXPECT_EQ(r.timedOut, GetParam().timedOut);
}

// A program that did not exit normally, killed by a signal or stopped at the limit, reports exit
// code -1. exec makes sleep replace the shell, so the process running past the limit is the one
// started.
INSTANTIATE_TEST_SUITE_P(Programs, KeepingEvents,
                         ::testing::Values(KeepingEventsCase{"exit_code", "[ \"$1\" = 'a b' ] && exit 4\nexit 1\n", true, 4, false},
                                           KeepingEventsCase{"success", "exit 0\n", true, 0, false},
                                           KeepingEventsCase{"killed_by_signal", "kill -9 $$\n", true, -1, false},
                                           KeepingEventsCase{"time_limit", "exec sleep 30\n", true, -1, true},
                                           KeepingEventsCase{"not_a_program", nullptr, false, -1, false}),
                         [](const ::testing::TestParamInfo<KeepingEventsCase>& info) { return std::string(info.param.name); });

// The wait lets events run, so the windows do not freeze while the setup runs.
TEST(Process, WaitLetsEventsRun)
{
    int fired = 0;
    QTimer::singleShot(0, [&] { ++fired; });
    const auto r = process::runKeepingEvents(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("sleep 0.2")},
                                             10000);
    // The timer can only have fired inside runKeepingEvents, while sh slept for 0.2 s.
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(fired, 1);
}

TEST(Process, MissingProgramReturnsAtOnce)
{
    const auto r = process::runKeepingEvents(QStringLiteral("/nonexistent/MSDEx86.exe"), {}, 600000);
    // A program that never starts reports no time-out, even under a limit of ten minutes.
    EXPECT_FALSE(r.started);
    EXPECT_FALSE(r.timedOut);
}

}  // namespace
