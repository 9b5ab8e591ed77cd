#pragma once
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <functional>

// The test draw, the examinee's answers and the scoring, without widgets.
namespace library {

enum class Audience { Inspectors = 1, Staff = 2 };   // also the circuit list's prmOkruhy

// Most questions in one test.
constexpr int kMaxQuestions = 20;

// One question as the test copies it from the bank.
struct Question {
    QVariant otazka;
    QVariant odpoved1;
    QVariant odpoved2;
    QVariant odpoved3;
    QVariant spravna;
    QVariant okruh;
};

// The count box read as a number: leading blanks skipped, digits as far as they go, 0 when
// the text does not begin with a number; a negative count reads as 0.
int questionCount(const QString& text);

// A uniform value in [0, 1).
using RandomSource = std::function<double()>;
RandomSource clockSeededRandom();

// n distinct numbers from 1..count in drawing order; n <= count.
QList<int> drawNumbers(int n, int count, const RandomSource& random);

struct DrawRequest {
    Audience audience = Audience::Inspectors;
    bool circuitChosen = false;   // the combo holds a text
    qint32 circuit = 0;           // the id of the listed circuit it matches, 0 when none
    int n = kMaxQuestions;        // 1..kMaxQuestions
};

enum class DrawOutcome { Drawn, UnknownCircuit, NoCandidates, TooFewCandidates };

struct DrawResult {
    DrawOutcome outcome = DrawOutcome::UnknownCircuit;
    int candidates = 0;
};

// The candidates of an audience and circuit (0: every circuit), in the order of their ids.
// The circuit must be one listed for the audience; raises RuntimeError otherwise.
QList<Question> candidateQuestions(QSqlDatabase db, Audience audience, qint32 circuit);

// True when the circuit is listed for the audience and the bank has its flag column.
bool isListedCircuit(QSqlDatabase db, Audience audience, qint32 circuit);

// Draws n candidates and writes them as the one current test, numbered 1..n in the order of
// their candidate numbers; readBack runs as writeTest says. Stops without writing when the
// circuit is not listed or there are too few candidates. Database failures raise; the earlier
// test then stays.
DrawResult drawTest(QSqlDatabase db, const DrawRequest& request, const RandomSource& random,
                    const std::function<void()>& readBack = {});

// Replaces the current test in one transaction that holds Testy_zkoušení exclusively; readBack
// runs last in it, so that what it reads is this test, before another workstation can draw.
void writeTest(QSqlDatabase db, const QList<Question>& test, const std::function<void()>& readBack = {});

// Scoring: a row is correct when both letters are present and equal without regard to case.
bool isCorrectAnswer(const QVariant& spravna, const QVariant& vybrana);

struct Score {
    int total = 0;
    int correct = 0;
    int wrong() const { return total - correct; }
};

// The verdict for a number of wrong answers.
QString verdict(int wrongAnswers);

// "Otázka č.  3 z  20"
QString positionText(int position, int count);

}  // namespace library
