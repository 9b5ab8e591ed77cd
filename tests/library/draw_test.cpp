/*
 * Tests drawing a knowledge test. The pure helpers are covered without a database: reading the
 * question count, drawing distinct numbers, scoring an answer, the verdict and the position text.
 * DrawTest fills a bank of ten known questions on each engine and checks what drawTest writes into
 * testy_zkoušení. It checks which questions are candidates, how stopped draws and failed writes
 * leave the earlier test, and what two workstations drawing at once leave behind.
 */
#include "LibraryFixture.h"

#include "library/TestDraw.h"
#include "support/Workstations.h"

#include <QSqlQuery>

#include <set>

using library::Audience;
using library::DrawOutcome;

namespace {

// ---- the count box

struct CountCase {
    const char* name;
    const char* text;
    int n;
};

class QuestionCount : public ::testing::TestWithParam<CountCase> {};

TEST_P(QuestionCount, ReadsTheLeadingNumber)
{
    // The cases show the rules: only a leading number counts, after blanks and an optional plus
    // sign. Text without a number, zero and negatives give 0, and "99999999999" is capped at
    // 1000000.
    EXPECT_EQ(library::questionCount(QString::fromUtf8(GetParam().text)), GetParam().n);
}

INSTANTIATE_TEST_SUITE_P(Texts, QuestionCount,
                         ::testing::Values(CountCase{"plain", "12", 12}, CountCase{"leading_blanks", "   7", 7},
                                           CountCase{"trailing_text", "5 otázek", 5}, CountCase{"fraction", "2,5", 2},
                                           CountCase{"no_number", "pět", 0}, CountCase{"empty", "", 0},
                                           CountCase{"zero", "0", 0}, CountCase{"negative", "-3", 0},
                                           CountCase{"plus", "+4", 4}, CountCase{"huge", "99999999999", 1000000}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- drawing numbers

// A source that replays fixed values.
library::RandomSource replay(QList<double> values)
{
    // The counter is shared, so every copy of the returned function moves through the same
    // position. The modulo repeats the values once they run out.
    auto next = std::make_shared<int>(0);
    return [values, next] { return values.at((*next)++ % values.size()); };
}

TEST(DrawNumbers, RedrawsANumberAlreadyHeld)
{
    // 0.0 and 0.05 both give 1 out of 10: the second is discarded.
    EXPECT_EQ(library::drawNumbers(3, 10, replay({0.0, 0.05, 0.95, 0.5})), (QList<int>{1, 10, 6}));
}

TEST(DrawNumbers, AllCandidatesWhenNEqualsCount)
{
    // When n equals the count, every number from 1 to 20 must come once. The set's size rules out
    // duplicates, and the minimum and maximum pin the range.
    const QList<int> numbers = library::drawNumbers(20, 20, library::clockSeededRandom());
    EXPECT_EQ(std::set<int>(numbers.begin(), numbers.end()).size(), 20u);
    EXPECT_EQ(*std::min_element(numbers.begin(), numbers.end()), 1);
    EXPECT_EQ(*std::max_element(numbers.begin(), numbers.end()), 20);
}

// ---- scoring

struct ScoreCase {
    const char* name;
    QVariant spravna;
    QVariant vybrana;
    bool correct;
};

class AnswerScoring : public ::testing::TestWithParam<ScoreCase> {};

TEST_P(AnswerScoring, ComparesWithoutCase)
{
    // Letters are compared without case. A null or empty value on either side is wrong, even when
    // both sides are empty.
    EXPECT_EQ(library::isCorrectAnswer(GetParam().spravna, GetParam().vybrana), GetParam().correct);
}

INSTANTIATE_TEST_SUITE_P(
    Letters, AnswerScoring,
    ::testing::Values(ScoreCase{"same", "b", "b", true}, ScoreCase{"capital_key", "B", "b", true},
                      ScoreCase{"other_letter", "a", "c", false}, ScoreCase{"unanswered", "a", "", false},
                      ScoreCase{"both_empty", "", "", false}, ScoreCase{"null_key", QVariant(), "a", false},
                      ScoreCase{"null_answer", "a", QVariant(), false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Verdict, FourBandsOfWrongAnswers)
{
    const QString best = QStringLiteral("Výborně, jste PAN  REVIZÁK");
    const QString good = QStringLiteral("Dobře, vaše revize mají asi dobrou úroveň");
    const QString read = QStringLiteral("Měl by jste se zamyslet a přečíst si občas nějakou literaturu a ČSN");
    const QString worst = QStringLiteral("Vraťte osvědčení a věnujte se jiné bohulibé činnosti");
    // The index is the number of wrong answers: 0 gives the best verdict, 1–2 good, 3–4 read, and
    // 5–6 the worst. verdict(20) checks that counts beyond the table stay at the worst.
    const QList<QString> expected{best, good, good, read, read, worst, worst};
    for (int wrong = 0; wrong < expected.size(); ++wrong)
        EXPECT_EQ(library::verdict(wrong), expected.at(wrong)) << wrong;
    EXPECT_EQ(library::verdict(20), worst);
}

TEST(PositionText, NumbersCarryABlankForTheirSign)
{
    // Each number is preceded by one extra blank where a sign would go, so 3 and 20 show as " 3"
    // and " 20" after their single separating space.
    EXPECT_EQ(library::positionText(3, 20), QStringLiteral("Otázka č.  3 z  20"));
}

// ---- the draw on a database

class DrawTest : public LibraryTest {
protected:
    void SetUp() override
    {
        LibraryTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // The bank is emptied first, so the candidates are exactly the ten rows added below, in
        // insertion order.
        execute(QStringLiteral("DELETE FROM testy_otázky"));
        // Inspectors' questions 1-6 in circuit 3, staff questions 7-10 in circuits 1 and 4.
        for (int i = 1; i <= 6; ++i)
            addQuestion(QStringLiteral("R%1").arg(i), false, {3});
        for (int i = 7; i <= 10; ++i)
            addQuestion(QStringLiteral("O%1").arg(i), true, {1, 4});
    }

    // Reads the current test in cislo order and also checks two things: it is numbered 1..n
    // without gaps, and no answer is stored yet.
    QStringList testQuestions()
    {
        QSqlQuery q(db());
        q.exec(QStringLiteral("SELECT cislo, otazka, vybrana FROM testy_zkoušení ORDER BY cislo"));
        QStringList rows;
        int expected = 1;
        while (q.next()) {
            EXPECT_EQ(q.value(0).toInt(), expected++) << "numbered 1..n";
            EXPECT_EQ(q.value(2).toString(), QString()) << "no answer after a draw";
            rows << q.value(1).toString();
        }
        return rows;
    }

    // The circuit is used only when circuitChosen is true. By default numbers come from the
    // clock-seeded source.
    library::DrawResult draw(Audience audience, int n, bool circuitChosen = false, qint32 circuit = 0,
                             const library::RandomSource& random = library::clockSeededRandom())
    {
        return library::drawTest(db(), {audience, circuitChosen, circuit, n}, random);
    }
};

TEST_P(DrawTest, DrawsDistinctQuestionsInCandidateOrder)
{
    // Candidates 10, 2 and 7 of ten: the test follows the bank's order.
    const auto result = draw(Audience::Inspectors, 3, false, 0, replay({0.95, 0.1, 0.6}));
    EXPECT_EQ(result.outcome, DrawOutcome::Drawn);
    EXPECT_EQ(result.candidates, 10);
    EXPECT_EQ(testQuestions(), (QStringList{"R2", "O7", "O10"}));
}

TEST_P(DrawTest, AudienceAndCircuitChooseTheCandidates)
{
    // Staff have exactly four candidates, O7–O10, so drawing four takes all of them.
    ASSERT_EQ(draw(Audience::Staff, 4).outcome, DrawOutcome::Drawn);
    EXPECT_EQ(testQuestions(), (QStringList{"O7", "O8", "O9", "O10"})) << "staff: only obsluha = 1";
    // Circuit 3 holds R1–R6 only, so drawing six takes that whole circuit.
    ASSERT_EQ(draw(Audience::Inspectors, 6, true, 3).outcome, DrawOutcome::Drawn);
    EXPECT_EQ(testQuestions(), (QStringList{"R1", "R2", "R3", "R4", "R5", "R6"}));
    ASSERT_EQ(draw(Audience::Inspectors, 1).outcome, DrawOutcome::Drawn);
    EXPECT_EQ(testQuestions().size(), 1) << "a second draw replaces the first entirely";
}

struct StopCase {
    const char* name;
    Audience audience;
    int n;
    bool circuitChosen;
    qint32 circuit;
    DrawOutcome outcome;
    int candidates;
};

// too_few asks five of the four staff questions. none_in_circuit picks circuit 2, which no
// question of this bank uses. Both report how many candidates they found.
const StopCase kStops[] = {
    {"too_few", Audience::Staff, 5, false, 0, DrawOutcome::TooFewCandidates, 4},
    {"none_in_circuit", Audience::Staff, 1, true, 2, DrawOutcome::NoCandidates, 0},
    // Circuit 4 is not offered to inspectors, 3 not to staff.
    {"circuit_of_other_audience", Audience::Inspectors, 1, true, 4, DrawOutcome::UnknownCircuit, 0},
    {"staff_circuit_unlisted", Audience::Staff, 1, true, 3, DrawOutcome::UnknownCircuit, 0},
    // A combo text that matches no listed circuit.
    {"text_matching_no_circuit", Audience::Inspectors, 1, true, 0, DrawOutcome::UnknownCircuit, 0},
    {"id_without_flag_column", Audience::Inspectors, 1, true, 21, DrawOutcome::UnknownCircuit, 0},
};

TEST_P(DrawTest, StopsLeaveTheEarlierTest)
{
    // The earlier test is marked answered with 'b'. Any stop that rewrote or cleared it would
    // change the count of such rows from 2.
    ASSERT_EQ(draw(Audience::Inspectors, 2).outcome, DrawOutcome::Drawn);
    execute(QStringLiteral("UPDATE testy_zkoušení SET vybrana = 'b'"));
    for (const StopCase& c : kStops) {
        SCOPED_TRACE(c.name);
        const auto result = draw(c.audience, c.n, c.circuitChosen, c.circuit);
        EXPECT_EQ(result.outcome, c.outcome);
        EXPECT_EQ(result.candidates, c.candidates);
        EXPECT_EQ(count(QStringLiteral("testy_zkoušení"), QStringLiteral("vybrana = 'b'")), 2);
    }
}

TEST_P(DrawTest, AFailedWriteKeepsTheEarlierTest)
{
    // The refusal is set per engine: a trigger on SQLite, a CHECK constraint on the other engine.
    // Either one rejects only the row whose text is 'y'.
    ASSERT_EQ(draw(Audience::Inspectors, 2).outcome, DrawOutcome::Drawn);
    // The second row of the new test is refused by the database.
    if (GetParam() == schema::Engine::SQLite)
        execute(QStringLiteral("CREATE TRIGGER refuse_y BEFORE INSERT ON testy_zkoušení WHEN NEW.otazka = 'y' "
                               "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    else
        execute(QStringLiteral("ALTER TABLE testy_zkoušení ADD CONSTRAINT refuse_y CHECK (otazka <> 'y')"));
    const QList<library::Question> broken{{QStringLiteral("x"), {}, {}, {}, QStringLiteral("a"), 1},
                                          {QStringLiteral("y"), {}, {}, {}, QStringLiteral("a"), 1}};
    // Row 'x' is written before 'y' fails. The count of 2 shows that 'x' and the deletion of the
    // old test were undone together.
    EXPECT_ANY_THROW(library::writeTest(db(), broken));
    EXPECT_EQ(count(QStringLiteral("testy_zkoušení")), 2);
}

TEST_P(DrawTest, TwoWorkstationsDrawingAtOnceLeaveOneWholeTest)
{
    // Each workstation repeats its draw ten times on its own connection, to raise the chance that
    // the two writes overlap.
    const auto drawing = [](Audience audience, int n, qint32 circuit) {
        return [=](QSqlDatabase& own) {
            for (int i = 0; i < 10; ++i)
                library::drawTest(own, {audience, circuit != 0, circuit, n}, library::clockSeededRandom());
        };
    };
    // Failures come back as text, one per problem, and are printed together.
    const QStringList failures = runOnWorkstationsAtOnce(db(), {drawing(Audience::Staff, 4, 0), drawing(Audience::Inspectors, 6, 3)});
    EXPECT_TRUE(failures.isEmpty()) << failures.join(QLatin1Char('\n')).toStdString();
    // The surviving test must equal one whole draw. A mix of staff and inspector rows, or a wrong
    // count, fails.
    const QStringList test = testQuestions();
    const bool staff = test == QStringList{"O7", "O8", "O9", "O10"};
    const bool inspectors = test == QStringList{"R1", "R2", "R3", "R4", "R5", "R6"};
    EXPECT_TRUE(staff || inspectors) << test.join(QLatin1Char(',')).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Engines, DrawTest, bothEngines(), engineTestName);

}  // namespace
