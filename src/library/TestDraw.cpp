/*
 * Draws a random test from the question bank and writes it to the test table, and supplies the
 * scoring helpers. A chosen circuit is first checked against the circuit list and the bank's
 * columns. The candidates are then read in id order, and n distinct positions are drawn and
 * sorted. The chosen rows are written inside an exclusive rewrite, with an optional read-back at
 * its end. Parsing the count box, answer comparison, the verdict and the position caption need no
 * database.
 */
#include "TestDraw.h"

#include "database/engine/PreparedQuery.h"
#include "database/engine/SqlFailure.h"
#include "database/engine/WorkTableLock.h"
#include "platform/RuntimeError.h"

#include <QDateTime>
#include <QRandomGenerator>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <algorithm>
#include <memory>

namespace library {

namespace {

const QString kSource = QStringLiteral("frmTesty.Command1_Click()");
const QString kBank = QStringLiteral("testy_otázky");

// The audience is bound twice: 1 tests pro_revizaky and 2 tests pro_obsluhy.
const QString kCircuitListed = QStringLiteral(
    "SELECT COUNT(*) FROM testy_okruhy WHERE id = ? AND ((? = 1 AND pro_revizaky = 1) OR (? = 2 AND pro_obsluhy = 1))");
// The flag column's name is built from a listed circuit's id only; the audience is bound.
const QString kCandidates = QStringLiteral(
    "SELECT otazka, odpoved1, odpoved2, odpoved3, spravna, okruh FROM testy_otázky WHERE (? = 1 OR obsluha = 1)%1 "
    "ORDER BY id");
const QString kTest = QStringLiteral("testy_zkoušení");
const QString kEmptyTest = QStringLiteral("DELETE FROM %1").arg(kTest);
const QString kInsertQuestion =
    QStringLiteral("INSERT INTO %1 (cislo, odpoved1, odpoved2, odpoved3, otazka, spravna, okruh) VALUES (?, ?, ?, ?, ?, ?, ?)")
        .arg(kTest);

QString flagColumn(qint32 circuit)
{
    return QStringLiteral("o%1").arg(circuit);
}

void exec(QSqlDatabase& db, const QString& sql)
{
    QSqlQuery q(db);
    if (!q.exec(sql))
        throw dbengine::SqlFailure(q, db, kSource);
}

QSqlQuery prepared(const QSqlDatabase& db, const QString& sql, const QVariantList& values = {})
{
    return dbengine::runPrepared(db, sql, values, kSource);
}

}  // namespace

// Examples: " 25abc" gives 25, "+7" gives 7, "-3" gives 0 and "x5" gives 0.
int questionCount(const QString& text)
{
    qsizetype i = 0;
    while (i < text.size() && text.at(i).isSpace())
        ++i;
    bool negative = false;
    if (i < text.size() && (text.at(i) == QLatin1Char('-') || text.at(i) == QLatin1Char('+')))
        negative = text.at(i++) == QLatin1Char('-');
    qint64 value = 0;
    for (; i < text.size() && text.at(i) >= QLatin1Char('0') && text.at(i) <= QLatin1Char('9'); ++i)
        value = std::min<qint64>(value * 10 + (text.at(i).unicode() - '0'), 1'000'000);
    return negative ? 0 : int(value);
}

RandomSource clockSeededRandom()
{
    // The generator is shared, so copies of the returned function advance one sequence.
    auto generator = std::make_shared<QRandomGenerator>(quint32(QDateTime::currentMSecsSinceEpoch()));
    return [generator] { return generator->generateDouble(); };
}

// Draws by rejection: a number already held is drawn again. For example, random 0.37 with count 10
// gives int(4.7) = 4.
QList<int> drawNumbers(int n, int count, const RandomSource& random)
{
    QList<int> held;
    // Without this bound the loop could never collect n distinct numbers.
    n = std::min(n, count);
    while (held.size() < n) {
        // The clamp keeps a value of exactly 1.0 from producing count + 1.
        const int r = std::clamp(int(random() * count + 1), 1, count);
        if (!held.contains(r))
            held << r;
    }
    return held;
}

bool isListedCircuit(QSqlDatabase db, Audience audience, qint32 circuit)
{
    // The id is checked against the bank's real columns before it is used to form a column name in
    // SQL.
    if (circuit < 1 || !db.record(kBank).contains(flagColumn(circuit)))
        return false;
    const int a = int(audience);
    QSqlQuery q = prepared(db, kCircuitListed, {circuit, a, a});
    return q.next() && q.value(0).toInt() == 1;
}

QList<Question> candidateQuestions(QSqlDatabase db, Audience audience, qint32 circuit)
{
    // Circuit 0 means every circuit and skips the list check.
    if (circuit != 0 && !isListedCircuit(db, audience, circuit))
        throw RuntimeError(5, QStringLiteral("Okruh %1 není v seznamu.").arg(circuit), kSource);
    const QString filter = circuit != 0 ? QStringLiteral(" AND %1 = 1").arg(flagColumn(circuit)) : QString();
    QSqlQuery q = prepared(db, kCandidates.arg(filter), {int(audience == Audience::Inspectors)});
    QList<Question> rows;
    while (q.next())
        rows << Question{q.value(0), q.value(1), q.value(2), q.value(3), q.value(4), q.value(5)};
    return rows;
}

DrawResult drawTest(QSqlDatabase db, const DrawRequest& request, const RandomSource& random,
                    const std::function<void()>& readBack)
{
    // Returning here avoids the RuntimeError that candidateQuestions raises for an unlisted
    // circuit.
    if (request.circuitChosen && !isListedCircuit(db, request.audience, request.circuit))
        return {DrawOutcome::UnknownCircuit, 0};
    const QList<Question> candidates =
        candidateQuestions(db, request.audience, request.circuitChosen ? request.circuit : 0);
    const int count = int(candidates.size());
    if (count == 0)
        return {DrawOutcome::NoCandidates, 0};
    // The candidate count is returned so the caller can report how many exist.
    if (count < request.n)
        return {DrawOutcome::TooFewCandidates, count};
    QList<int> numbers = drawNumbers(request.n, count, random);
    // Sorting keeps the test in bank order; for example, drawn 7, 2, 5 become questions 2, 5, 7,
    // numbered 1 to 3.
    std::sort(numbers.begin(), numbers.end());
    QList<Question> test;
    for (int number : numbers)
        test << candidates.at(number - 1);
    writeTest(db, test, readBack);
    return {DrawOutcome::Drawn, count};
}

void writeTest(QSqlDatabase db, const QList<Question>& test, const std::function<void()>& readBack)
{
    dbengine::rewriteExclusively(db, kTest, kSource, [&] {
        exec(db, kEmptyTest);
        QSqlQuery q(db);
        if (!q.prepare(kInsertQuestion))
            throw dbengine::SqlFailure(q, db, kSource, kTest);
        for (int i = 0; i < test.size(); ++i) {
            const Question& t = test.at(i);
            // Values follow the INSERT column list, with cislo first and otazka after the answers,
            // not in the struct's order.
            for (const QVariant& v : {QVariant(i + 1), t.odpoved1, t.odpoved2, t.odpoved3, t.otazka, t.spravna, t.okruh})
                q.addBindValue(v);
            if (!q.exec())
                throw dbengine::SqlFailure(q, db, kSource, kTest);
        }
        if (readBack)
            readBack();
    });
}

bool isCorrectAnswer(const QVariant& spravna, const QVariant& vybrana)
{
    // A null value reads as empty, so a missing letter is never correct; "a" matches "A".
    const QString s = spravna.isNull() ? QString() : spravna.toString();
    const QString v = vybrana.isNull() ? QString() : vybrana.toString();
    return !s.isEmpty() && !v.isEmpty() && s.toUpper() == v.toUpper();
}

QString verdict(int wrongAnswers)
{
    // Thresholds: none wrong, 1 to 2, 3 to 4, and 5 or more.
    if (wrongAnswers <= 0)
        return QStringLiteral("Výborně, jste PAN  REVIZÁK");
    if (wrongAnswers <= 2)
        return QStringLiteral("Dobře, vaše revize mají asi dobrou úroveň");
    if (wrongAnswers <= 4)
        return QStringLiteral("Měl by jste se zamyslet a přečíst si občas nějakou literaturu a ČSN");
    return QStringLiteral("Vraťte osvědčení a věnujte se jiné bohulibé činnosti");
}

QString positionText(int position, int count)
{
    return QStringLiteral("Otázka č.  %1 z  %2").arg(position).arg(count);
}

}  // namespace library
