/*
 * Sets up and tears down the per-engine database fixture for the knowledge base tests, and gives
 * them small SQL helpers. SetUp resets Module1, points its log into the temporary folder, opens a
 * TestDatabase for the test's engine and opens DE1 on that connection. TearDown undoes these steps
 * in reverse, so DE1 is closed before the database it uses is dropped. valueOf, count and execute
 * all run on db(), and addQuestion and addLaw build their rows on top of them. errorLog reads back
 * the file that SetUp set as CestaLog.
 */
#include "LibraryFixture.h"

#include "core/ErrorLog.h"
#include "core/Module1.h"
#include "platform/CzechFormat.h"

#include <QFile>
#include <QSqlError>
#include <QSqlQuery>

void LibraryTest::SetUp()
{
    resetModule1();
    czech::applyRegionalSettings();
    // The log path is set before the database opens, so anything logged from here on goes to this
    // test's own folder.
    Module1().CestaLog = folder.file(QStringLiteral("velunlog.txt"));
    database_ = TestDatabase::open(GetParam(), true);
    // Subclasses check IsSkipped() and HasFatalFailure() after calling this SetUp, because the
    // test can end here when no database is available for the engine.
    REVIZE_END_TEST_WITHOUT_DATABASE(database_, GetParam());
    // DE1 is reset before it is opened, so state left by an earlier test does not carry into this
    // connection.
    DE1().reset();
    DE1().open(database_->connectionSettings());
    // A call that would end the program becomes a failure of this test instead of ending the test
    // process.
    catalogue::setProgramEndHook([] { ADD_FAILURE() << "the program would end"; });
}

void LibraryTest::TearDown()
{
    // DE1 is reset and closed while the database still exists. The database is dropped only
    // afterwards.
    DE1().reset();
    DE1().close();
    catalogue::restoreDefaultProgramEndHook();
    // Clears any log-row sink a test installed, so it cannot outlive the test.
    setLogRowSink({});
    database_.reset();
    resetModule1();
}

QVariant LibraryTest::valueOf(const QString& sql, const QVariantList& values)
{
    return scalarOf(db(), sql, values);
}

int LibraryTest::count(const QString& table, const QString& where, const QVariantList& values)
{
    // The where text is pasted into the SQL as it stands, so callers pass values through ?
    // placeholders. With the defaults, count("zakony") runs "SELECT COUNT(*) FROM zakony WHERE 1 =
    // 1" and counts every row.
    return valueOf(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2").arg(table, where), values).toInt();
}

void LibraryTest::execute(const QString& sql, const QVariantList& values)
{
    QSqlQuery q(db());
    if (values.isEmpty()) {   // statements a server cannot prepare (ALTER, CREATE TRIGGER)
        EXPECT_TRUE(q.exec(sql)) << q.lastError().text().toStdString();
        return;
    }
    // Values bind by position, in list order, to the ? placeholders.
    EXPECT_TRUE(q.prepare(sql)) << q.lastError().text().toStdString();
    for (const QVariant& v : values)
        q.addBindValue(v);
    EXPECT_TRUE(q.exec()) << q.lastError().text().toStdString();
}

qint32 LibraryTest::addQuestion(const QString& text, bool staff, const QList<int>& circuits, const QString& spravna)
{
    // The three answers are the text with " a", " b" or " c" appended. okruh takes the first
    // listed circuit, or 1 when the list is empty.
    QVariantMap values{{QStringLiteral("otazka"), text},
                       {QStringLiteral("odpoved1"), text + QStringLiteral(" a")},
                       {QStringLiteral("odpoved2"), text + QStringLiteral(" b")},
                       {QStringLiteral("odpoved3"), text + QStringLiteral(" c")},
                       {QStringLiteral("spravna"), spravna},
                       {QStringLiteral("okruh"), circuits.isEmpty() ? 1 : circuits.first()},
                       {QStringLiteral("obsluha"), staff ? 1 : 0}};
    // Each circuit sets its own flag column. For circuits {1, 4} this sets o1 and o4 to 1, and
    // okruh is 1.
    for (int c : circuits)
        values.insert(QStringLiteral("o%1").arg(c), 1);
    return insertTestRow(db(), QStringLiteral("testy_otázky"), values);
}

QString LibraryTest::errorLog() const
{
    QFile log(Module1().CestaLog);
    // Gives an empty string when no log file was written.
    return log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()) : QString();
}

qint32 LibraryTest::addLaw(const QString& rozcleneni, const QString& nadpis, const QVariant& text)
{
    // An invalid text becomes a typed null string, so the bound value is a null of string type.
    execute(QStringLiteral("INSERT INTO zakony (rozcleneni, nadpis, zakon_plne_zneni) VALUES (?, ?, ?)"),
            {rozcleneni, nadpis, text.isValid() ? text : QVariant(QMetaType(QMetaType::QString))});
    // The new row's id is read as MAX(id_zakon). This matches only while no other row is inserted
    // at the same time.
    return valueOf(QStringLiteral("SELECT MAX(id_zakon) FROM zakony")).toInt();
}
