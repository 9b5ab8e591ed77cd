#include "MasterdataFixture.h"

#include "database/connection/Connection.h"
#include "database/procedures/NumberSeries.h"
#include "platform/RuntimeError.h"

#include <QSqlQuery>
#include <QThread>
#include <atomic>
#include <functional>
#include <thread>

using procedures::NumberSeries;

namespace {

struct CounterCase {
    const char* name;
    const char* stored;
    const char* issued;
    const char* next;
};

class Counter : public ::testing::TestWithParam<CounterCase> {};

TEST_P(Counter, FiveDigitsWithLeadingZeros)
{
    const CounterCase& c = GetParam();
    EXPECT_EQ(procedures::counterText(QString::fromUtf8(c.stored)).toStdString(), c.issued);
    EXPECT_EQ(procedures::nextCounterText(QString::fromUtf8(c.stored)).toStdString(), c.next);
}

const CounterCase kCounterCases[] = {
    {"carry", "00099", "00099", "00100"},
    {"empty", "", "00000", "00001"},
    {"letters_after", "7a", "00007", "00008"},
    {"decimal", "3.9", "00003", "00004"},
    {"blank_inside", "1 2", "00012", "00013"},
    {"six_digits", "123456", "123456", "123457"},
    {"word", "abc", "00000", "00001"},
    // Counters are read as whole numbers: read through a double, 16 digits and more are rounded and
    // 2^63 comes out negative.
    {"sixteen_digits_exact", "9007199254740993", "9007199254740993", "9007199254740994"},
    {"eighteen_digits", "999999999999999998", "999999999999999998", "999999999999999999"},
    {"last_eighteen_digit_counter", "999999999999999999", "999999999999999999", "1000000000000000000"},
    {"leading_zeros_do_not_count", "000000000000000000042", "00042", "00043"},
    {"two_to_63_not_issued", "9223372036854775808", "9223372036854775808", "9223372036854775808"},
    {"nineteen_digits_not_issued", " 1000000000000000000 ", "1000000000000000000", "1000000000000000000"},
    {"negative_fraction_down", "-3.5", "-00004", "-00003"},
};

INSTANTIATE_TEST_SUITE_P(Texts, Counter, ::testing::ValuesIn(kCounterCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A procedure that issues one number of a series, so the tests run it as the program would.
const QString kIssue = QStringLiteral("testIssueNumber");

class NumberSeriesTest : public MasterdataTest {
protected:
    void SetUp() override
    {
        MasterdataTest::SetUp();
        procedures::registerProcedure(kIssue, procedures::Access::Writes, [](procedures::Context& c, const QVariantList& a) {
            const QString number = procedures::issueNextNumber(c, NumberSeries(procedures::intArg(a, 0)));
            return std::optional<procedures::Result>(procedures::Result{{QStringLiteral("cislo")}, {{number}}});
        });
    }
    void TearDown() override
    {
        procedures::unregisterProcedure(kIssue);
        MasterdataTest::TearDown();
    }
    QString issue(NumberSeries series, QSqlDatabase connection = {})
    {
        const auto r = procedures::call(connection.isValid() ? connection : DE1().connection(), kIssue, {int(series)});
        return r ? r->rows.value(0).value(0).toString() : QString();
    }

    // Holds the series' lock in an open transaction that issues one number, runs second on
    // another connection meanwhile, then commits; gives second's result or its failure.
    QString whileFirstHoldsTheSeries(const std::function<QString(QSqlDatabase)>& second)
    {
        QSqlDatabase first = DE1().connection();
        EXPECT_TRUE(first.transaction());
        procedures::Context context(first);
        EXPECT_EQ(procedures::issueNextNumber(context, NumberSeries::TrainingRecord), QStringLiteral("00041"));

        const dbengine::ConnectionSettings settings = this->settings();
        QString result;
        std::atomic<bool> started = false;
        std::atomic<bool> finished = false;
        std::thread other([&] {
            try {
                QSqlDatabase c = dbengine::openConnection(QStringLiteral("second_workstation"), settings);
                started = true;
                result = second(c);
            } catch (const std::exception& e) {
                result = QStringLiteral("failed: ") + QString::fromUtf8(e.what());
            }
            started = true;
            finished = true;
            dbengine::closeConnection(QStringLiteral("second_workstation"));
        });
        if (engine() == schema::Engine::SQLite) {
            // SQLite shows no waiting session: gives the other one a moment to run into the
            // lock (it waits up to its busy timeout of 5 s; one that gives up ends early).
            while (!started)
                QThread::yieldCurrentThread();
            for (int i = 0; i < 300 && !finished; ++i)
                QThread::msleep(1);
        } else {
            // Waits until the other session is blocked on the company row.
            for (int i = 0; i < 20000; ++i) {
                QSqlQuery q(db());
                q.exec(QStringLiteral("SELECT COUNT(*) FROM pg_stat_activity WHERE wait_event_type = 'Lock'"));
                if (q.next() && q.value(0).toInt() > 0)
                    break;
                QThread::msleep(1);
            }
        }
        EXPECT_TRUE(first.commit());
        other.join();
        return result;
    }
};

TEST_P(NumberSeriesTest, IssuesPrefixAndCounterThenAdvancesIt)
{
    execute(QStringLiteral("UPDATE firma SET c_vyskoleni_pre = ?, c_vyskoleni_post = ?, cr_firma_pre = ?, cr_firma_post = ?"),
            {QStringLiteral("OB-"), QStringLiteral("00099"), QStringLiteral("RZ"), QStringLiteral("00007")});
    EXPECT_EQ(issue(NumberSeries::TrainingRecord), QStringLiteral("OB-00099"));
    EXPECT_EQ(issue(NumberSeries::TrainingRecord), QStringLiteral("OB-00100"));
    EXPECT_EQ(valueOf(QStringLiteral("SELECT c_vyskoleni_post FROM firma")).toString(), QStringLiteral("00101"));
    // The other series stay where they were.
    EXPECT_EQ(valueOf(QStringLiteral("SELECT cr_firma_post FROM firma")).toString(), QStringLiteral("00007"));
    EXPECT_EQ(issue(NumberSeries::InspectionReport), QStringLiteral("RZ00007"));
    EXPECT_EQ(issue(NumberSeries::FindingsProtocol), QStringLiteral("00000"));
}

TEST_P(NumberSeriesTest, EmptyCounterAndMissingRowCountAsZero)
{
    execute(QStringLiteral("UPDATE firma SET c_vyskoleni_post = ?"), {QStringLiteral("")});
    EXPECT_EQ(issue(NumberSeries::TrainingRecord), QStringLiteral("00000"));
    EXPECT_EQ(issue(NumberSeries::TrainingRecord), QStringLiteral("00001"));

    execute(QStringLiteral("DELETE FROM firma"));
    EXPECT_EQ(issue(NumberSeries::TrainingRecord), QStringLiteral("00000"));
    EXPECT_EQ(count(QStringLiteral("firma")), 1);
    EXPECT_EQ(issue(NumberSeries::TrainingRecord), QStringLiteral("00001"));
}

// Two workstations issuing at once get two numbers: the second waits for the first.
TEST_P(NumberSeriesTest, SecondWorkstationWaitsForTheFirst)
{
    execute(QStringLiteral("UPDATE firma SET c_vyskoleni_post = ?"), {QStringLiteral("00041")});
    EXPECT_EQ(whileFirstHoldsTheSeries([this](QSqlDatabase c) { return issue(NumberSeries::TrainingRecord, c); })
                  .toStdString(),
              "00042");
    EXPECT_EQ(valueOf(QStringLiteral("SELECT c_vyskoleni_post FROM firma")).toString(), QStringLiteral("00043"));
}

// A second workstation printing a staff record waits for the first: on SQLite a procedure that
// reads before it writes fails with "database is locked" instead.
TEST_P(NumberSeriesTest, SecondWorkstationPrintingAStaffRecordWaitsForTheFirst)
{
    execute(QStringLiteral("UPDATE firma SET c_vyskoleni_post = ?"), {QStringLiteral("00041")});
    const qint32 member = addStaff(addCentre(addOperator(QStringLiteral("T")), QStringLiteral("S")), QStringLiteral("D"));
    EXPECT_EQ(whileFirstHoldsTheSeries([member](QSqlDatabase c) {
                  procedures::call(c, QStringLiteral("spObsluhy_protokol_update"), {member});
                  return QStringLiteral("done");
              }).toStdString(),
              "done");
    EXPECT_EQ(valueOf(QStringLiteral("SELECT protokol FROM obsluhy WHERE id = ?"), {member}).toString(),
              QStringLiteral("00042"));
    EXPECT_EQ(valueOf(QStringLiteral("SELECT c_vyskoleni_post FROM firma")).toString(), QStringLiteral("00043"));
}

// A counter over eighteen digits issues nothing: a counter of 2^63 would issue
// "RZ---9223372036854775808" and restart the series at 00000.
TEST_P(NumberSeriesTest, ACounterOverEighteenDigitsIssuesNothing)
{
    struct {
        const char* stored;
        bool issued;
    } const cases[] = {{"9223372036854775808", false}, {"99999999999999999999999", false},
                       {"1000000000000000000", false}, {"999999999999999999", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        execute(QStringLiteral("UPDATE firma SET cr_firma_pre = 'RZ', cr_firma_post = ?"), {QString::fromLatin1(c.stored)});
        if (c.issued) {
            EXPECT_EQ(issue(NumberSeries::InspectionReport), QStringLiteral("RZ") + QString::fromLatin1(c.stored));
            continue;
        }
        try {
            issue(NumberSeries::InspectionReport);
            ADD_FAILURE() << "a number was issued";
        } catch (const RuntimeError& e) {
            EXPECT_EQ(e.number(), procedures::kCounterTooLong);
            EXPECT_EQ(e.description(), procedures::counterTooLongMessage(QString::fromLatin1(c.stored)));
        }
        EXPECT_EQ(valueOf(QStringLiteral("SELECT cr_firma_post FROM firma")).toString(), QString::fromLatin1(c.stored));
    }
    // The last issue above has advanced the counter to 19 digits, which is not issued.
    EXPECT_EQ(valueOf(QStringLiteral("SELECT cr_firma_post FROM firma")).toString(), QStringLiteral("1000000000000000000"));
    EXPECT_THROW(issue(NumberSeries::InspectionReport), RuntimeError);
}

INSTANTIATE_TEST_SUITE_P(Engines, NumberSeriesTest, bothEngines(), engineTestName);

}  // namespace
