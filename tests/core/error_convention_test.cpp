/*
 * Tests the error-handling convention. runHandled runs a body under a procedure name and enters
 * that name into the FrontaUdalosti trace. When the body throws, it appends a text block to the
 * file at CestaLog and hands an eleven-value row to the sink set with setLogRowSink. The fixture
 * fixes the system information and the clock through injectable providers, so the log can be
 * compared byte for byte with golden files; TearDown clears both. Fronta is the bounded trace
 * queue, ErrObject holds the current error with a Push/Pop stack, and logEscaped handles
 * procedures that have no handler of their own.
 */
#include "core/ErrorLog.h"
#include "core/Module1.h"
#include "platform/Clock.h"
#include "platform/ProgramFolder.h"
#include "platform/RuntimeError.h"
#include "platform/SystemInfo.h"
#include "support/TempFolder.h"

#include <QFile>
#include <functional>
#include <stdexcept>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

// A missing or unreadable file reads as empty, which the tests treat as "nothing was logged".
QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The argument is ignored and every field is fixed, so the golden blocks do not depend on the
// machine running the tests.
SystemInfo fixedSystem(const QString&)
{
    SystemInfo s;
    s.computerName = QStringLiteral("DILNA-PC");
    s.userName = QStringLiteral("technik");
    s.osText = QStringLiteral("Debian GNU/Linux 12 Version 6.1, Build x86_64");
    s.processorText = QStringLiteral("No of Processors: 2;Processor Type: x86_64\r\n");
    s.memoryText = QStringLiteral(
        "Total Physical Memory: 1 024K\r\nAvailable Physical Memory: 512K\r\nPercentage of Memory in use: 50%\r\n"
        "Maximum Paging File Size: K\r\nKilobytes Avaiable in Paging File: K\r\nTotal Virtual Memory: 1 024K\r\n"
        "Available Virtual Memory: 512K\r\n");
    s.freeSpaceMB = QStringLiteral("2048");
    s.systemFolder = QStringLiteral("/usr/lib");
    s.tempFolder = QStringLiteral("/tmp/");
    s.volumeSerial = QStringLiteral("1A2B3C");
    return s;
}

class ErrorConvention : public ::testing::Test {
protected:
    void SetUp() override
    {
        resetModule1();
        // With a length of 50, the queue keeps the last 51 entries, as the Fronta test below
        // shows.
        Module1().FrontaUdalosti.setPocetPrvku(50);
        Module1().CestaLog = folder.file(QStringLiteral("velunlog.txt"));
        Module1().ico_firmy = QStringLiteral("12345678");
        sysinfo::setProvider(fixedSystem);
        // A fixed clock makes the timestamp in both the file block and the row known in advance.
        appclock::setFixed(QDateTime(QDate(2026, 12, 14), QTime(5, 34, 29)));
    }
    void TearDown() override
    {
        // An empty sink and provider restore the defaults, so no later test sees this fixture's
        // fakes.
        setLogRowSink({});
        sysinfo::setProvider({});
        appclock::setFixed(std::nullopt);
        resetModule1();
    }
    TempFolder folder;
};

// With a length of 50, pushing p1() through p60() leaves p10() through p60(), which is 51 entries,
// oldest first, each ended by CRLF.
TEST(Fronta, KeepsTheLast51InOrder)
{
    Fronta q;
    q.setPocetPrvku(50);
    for (int i = 1; i <= 60; ++i)
        q.DoFronty(QStringLiteral("p%1()").arg(i));
    QString expected;
    for (int i = 10; i <= 60; ++i)
        expected += QStringLiteral("p%1()\r\n").arg(i);
    EXPECT_EQ(q.VypisFronty(), expected);
}

// Unused slots print nothing, so two entries in a queue of 50 give exactly two lines.
TEST(Fronta, EmptyEntriesAreSkippedAndZeroLengthReplaces)
{
    Fronta q;
    q.setPocetPrvku(50);
    q.DoFronty(QStringLiteral("a()"));
    q.DoFronty(QStringLiteral("b()"));
    EXPECT_EQ(q.VypisFronty(), QStringLiteral("a()\r\nb()\r\n"));
    // A queue whose length was never set keeps only one entry, so each new entry replaces the
    // previous one.
    Fronta single;
    single.DoFronty(QStringLiteral("x()"));
    single.DoFronty(QStringLiteral("y()"));
    EXPECT_EQ(single.VypisFronty(), QStringLiteral("y()\r\n"));
}

// Push saves Number and Description on a stack, and Pop restores the most recent save, even after
// Clear. Popping an empty stack raises error 28.
TEST(ErrObject, PushPopOrderAndError28)
{
    ErrObject err;
    err.Number = 5;
    err.Description = QStringLiteral("první");
    err.Push();
    err.Number = 91;
    err.Description = QStringLiteral("druhá");
    err.Push();
    err.Clear();
    err.Pop();
    EXPECT_EQ(err.Number, 91);
    EXPECT_EQ(err.Description, QStringLiteral("druhá"));
    err.Pop();
    EXPECT_EQ(err.Number, 5);
    EXPECT_EQ(err.Description, QStringLiteral("první"));
    try {
        err.Pop();
        FAIL() << "a third Pop must raise";
    } catch (const RuntimeError& e) {
        EXPECT_EQ(e.number(), 28);
    }
}

struct BlockCase {
    const char* name;
    int number;
    int line;
    const char* golden;
};

class LogBlock : public ErrorConvention, public ::testing::WithParamInterface<BlockCase> {};

TEST_P(LogBlock, MatchesHandWrittenGolden)
{
    const QByteArray expected = readFile(QStringLiteral(REVIZE_TEST_DATA "/core/golden/") + QString::fromUtf8(GetParam().golden));
    ASSERT_FALSE(expected.isEmpty()) << "golden file missing";
    // The event entered before the failing call becomes part of the trace that the golden block
    // contains.
    FrontaUdalosti().DoFronty(QStringLiteral("frmPlocha.Form_Load()"));
    const bool ok = runHandled(QStringLiteral("frmMain.mnuObsluhy_Click()"), [&] {
        throw RuntimeError(GetParam().number, QStringLiteral("Invalid procedure call or argument"), {}, GetParam().line);
    });
    EXPECT_FALSE(ok);
    EXPECT_EQ(readFile(Module1().CestaLog), expected);
    // After logging, Err's stack is back to empty, so runHandled leaves no pushed state behind.
    EXPECT_EQ(Err().stackDepth(), 0);
}

INSTANTIATE_TEST_SUITE_P(Numbers, LogBlock,
                         ::testing::Values(BlockCase{"positive", 5, 0, "velunlog_positive.txt"},
                                           BlockCase{"negative", -2147217900, 120, "velunlog_negative.txt"}),
                         [](const auto& info) { return std::string(info.param.name); });

// Row layout as checked here: 0 is ico_firmy, 1 the computer name, 3 the system texts joined
// without separators, 5 the number, 6 the description, 7 the line, 8 the procedure name, 9 the
// trace dump and 10 the timestamp.
TEST_F(ErrorConvention, RowGoesToSinkWithElevenValues)
{
    QVariantList row;
    setLogRowSink([&](const QVariantList& values) { row = values; });
    const QString identity = QStringLiteral("frmTNS_manometr.Command1_Click(Index As Integer)");
    runHandled(identity, [] { throw RuntimeError(-5, QStringLiteral("Chyba při ukládání")); });
    ASSERT_EQ(row.size(), 11);
    EXPECT_EQ(row[0].toString(), QStringLiteral("12345678"));
    EXPECT_EQ(row[1].toString(), QStringLiteral("DILNA-PC"));
    EXPECT_TRUE(row[3].toString().startsWith(QStringLiteral("Debian GNU/Linux 12 Version 6.1, Build x86_64No of Processors: 2")));
    EXPECT_TRUE(row[3].toString().endsWith(QStringLiteral("Volné místo : 2048 MBWinSysDir: /usr/libTempDir: /tmp/")));
    EXPECT_EQ(row[5].toString(), QStringLiteral("-5"));
    EXPECT_EQ(row[6].toString(), QStringLiteral("Chyba při ukládání"));
    EXPECT_EQ(row[7].toString(), QStringLiteral(" 0"));
    EXPECT_EQ(row[8].toString(), identity);
    // The trace already holds this procedure's own entry, because runHandled enters the name
    // before running the body.
    EXPECT_EQ(row[9].toString(), identity + QStringLiteral("\r\n"));
    EXPECT_EQ(row[10].toDateTime(), QDateTime(QDate(2026, 12, 14), QTime(5, 34, 29)));
}

// The row's date is to the second, without the clock's milliseconds.
TEST_F(ErrorConvention, RowDateIsToTheSecond)
{
    // The 870 milliseconds must not reach the row.
    appclock::setFixed(QDateTime(QDate(2026, 12, 14), QTime(5, 34, 29, 870)));
    QVariantList row;
    setLogRowSink([&](const QVariantList& values) { row = values; });
    runHandled(QStringLiteral("a()"), [] { throw RuntimeError(5, QStringLiteral("x")); });
    ASSERT_EQ(row.size(), 11);
    EXPECT_EQ(row[10].toDateTime(), QDateTime(QDate(2026, 12, 14), QTime(5, 34, 29)));
}

// A form given to the logger is closed after the record.
TEST_F(ErrorConvention, GivenFormIsClosedAfterTheRecord)
{
    QWidget form;
    form.show();
    // Raise sets the current error and Push saves it. Zapis_chyby is then called directly with the
    // form, and Pop restores the saved state afterwards.
    Err().Raise(RuntimeError(5, QStringLiteral("x")));
    Err().Push();
    Zapis_chyby(QStringLiteral("frmTest.Form_Load()"), &form);
    Err().Pop();
    EXPECT_FALSE(form.isVisible());
    EXPECT_TRUE(readFile(Module1().CestaLog).contains("K chybě došlo v objektu: frmTest.Form_Load()"));
}

// A failing row insert (no connection) must not lose the file block nor escape the logger.
TEST_F(ErrorConvention, FailingSinkStillLeavesFileBlock)
{
    setLogRowSink([](const QVariantList&) { throw RuntimeError(3709, QStringLiteral("Spojení není otevřeno")); });
    // EXPECT_NO_THROW around the whole call shows the sink's exception is caught inside the
    // logger.
    EXPECT_NO_THROW(runHandled(QStringLiteral("frmPlocha.cmdTlacitko_Click(Index As Integer)"),
                               [] { throw RuntimeError(5, QStringLiteral("x")); }));
    EXPECT_TRUE(readFile(Module1().CestaLog).contains("K chybě došlo v objektu: frmPlocha.cmdTlacitko_Click(Index As Integer)"));
}

TEST_F(ErrorConvention, UnwritableLogFileDoesNotThrow)
{
    // The folder does not exist, so the log file cannot be created.
    Module1().CestaLog = folder.file(QStringLiteral("missing-folder/velunlog.txt"));
    EXPECT_NO_THROW(runHandled(QStringLiteral("a()"), [] { throw RuntimeError(5, QStringLiteral("x")); }));
}

TEST_F(ErrorConvention, FollowUpReadsRestoredErrorAndBlocksAppend)
{
    int seen = 0;
    // The third argument is a follow-up that runs after logging. It still sees the original error
    // number.
    runHandled(QStringLiteral("a()"), [] { throw RuntimeError(-2147217873, QStringLiteral("duplicita")); },
               [&](const ErrObject& err) { seen = err.Number; });
    EXPECT_EQ(seen, -2147217873);
    // A plain std::runtime_error is logged too, and its block is appended after the first, so the
    // header text appears twice.
    runHandled(QStringLiteral("b()"), [] { throw std::runtime_error("plain"); });
    const QByteArray log = readFile(Module1().CestaLog);
    EXPECT_EQ(log.count("Technické informace:"), 2);
    // The current error is cleared once handling ends.
    EXPECT_EQ(Err().Number, 0);
}

TEST_F(ErrorConvention, NormalEndLogsNothingButEntersTrace)
{
    // A normal end returns true and creates no log file at all, but the name is still entered into
    // the trace.
    EXPECT_TRUE(runHandled(QStringLiteral("frmMain.Form_Load()"), [] {}));
    EXPECT_FALSE(QFile::exists(Module1().CestaLog));
    EXPECT_EQ(FrontaUdalosti().VypisFronty(), QStringLiteral("frmMain.Form_Load()\r\n"));
}

// A procedure without a handler: its failure is logged at the event loop, and only a
// failure; the call trace stays as the procedures with handlers left it.
struct EscapedCase {
    const char* name;
    // The procedure body to run under logEscaped.
    std::function<void()> body;
    // The value logEscaped is expected to return: true only for a normal end.
    bool ends;
    const char* logged;   // the description in the block, nullptr: no block
};

// Lets gtest print a case by its name rather than dumping the std::function bytes.
void PrintTo(const EscapedCase& c, std::ostream* os) { *os << c.name; }

class Escaped : public ErrorConvention, public ::testing::WithParamInterface<EscapedCase> {};

TEST_P(Escaped, IsLoggedWithoutATraceEntry)
{
    const EscapedCase& c = GetParam();
    bool result = false;
    // logEscaped must catch every failure itself, so nothing propagates out of the call.
    EXPECT_NO_THROW(result = logEscaped(QStringLiteral("frmTest.grdTest_HeadClick(ByVal ColIndex As Integer)"), c.body));
    EXPECT_EQ(result, c.ends);
    // logEscaped enters nothing into the trace, whatever the body does.
    EXPECT_EQ(FrontaUdalosti().VypisFronty(), QString());
    const QByteArray log = readFile(Module1().CestaLog);
    if (c.logged) {
        EXPECT_TRUE(log.contains("K chybě došlo v objektu: frmTest.grdTest_HeadClick(ByVal ColIndex As Integer)"));
        EXPECT_TRUE(log.contains(QByteArray("Popis chyby: ") + c.logged));
    } else {
        EXPECT_TRUE(log.isEmpty());
    }
    EXPECT_EQ(Err().Number, 0);
}

// For a non-RuntimeError exception, the text from what() becomes the logged description.
INSTANTIATE_TEST_SUITE_P(
    Bodies, Escaped,
    ::testing::Values(EscapedCase{"normal_end", [] {}, true, nullptr},
                      EscapedCase{"runtime_error", [] { throw RuntimeError(3001, QStringLiteral("Chybný argument")); },
                                  false, "Chybný argument"},
                      EscapedCase{"other_exception", [] { throw std::runtime_error("plain"); }, false, "plain"}),
    [](const ::testing::TestParamInfo<EscapedCase>& info) { return std::string(info.param.name); });

}  // namespace
