/*
 * Implements the MasterdataBase fixture: SetUp builds a fresh database on the subclass's engine
 * and opens DE1() on it, TearDown takes each piece down again, and the helpers insert or read rows
 * through the test's own connection. Order matters in SetUp. Module1 is reset before CestaLog is
 * pointed into the temporary folder. The clock is fixed before the database opens. DE1() is reset
 * and opened only after the REVIZE_END_TEST_WITHOUT_DATABASE check on the database just opened.
 * Each addX helper fills the columns its table gets in these tests and returns the new id from
 * insertTestRow; an invalid QVariant keeps an optional column out of the insert.
 */
#include "MasterdataFixture.h"

#include "core/ErrorLog.h"
#include "core/Module1.h"
#include "platform/Clock.h"
#include "platform/CzechFormat.h"

#include <QFile>
#include <QSqlError>
#include <QSqlQuery>

void MasterdataBase::SetUp()
{
    // Resetting comes first, so the log path set on the next line is not undone by it.
    resetModule1();
    czech::applyRegionalSettings();
    // The log goes into the fixture's temporary folder, which is where errorLog() reads it back.
    Module1().CestaLog = folder.file(QStringLiteral("velunlog.txt"));
    // A fixed moment, so anything the code derives from today's date comes out the same on every
    // run.
    appclock::setFixed(QDateTime(QDate(2026, 3, 15), QTime(10, 0)));
    // engine() is chosen by the subclass; MasterdataTest takes it from the test parameter.
    database_ = TestDatabase::open(engine(), true);
    // DE1() is touched only after this check on the database just opened.
    REVIZE_END_TEST_WITHOUT_DATABASE(database_, engine());
    DE1().reset();
    // Kept so tests can read the connection settings through settings().
    settings_ = database_->connectionSettings();
    DE1().open(settings_);
    // Any call of the program-end hook during the test is recorded as a failure.
    catalogue::setProgramEndHook([] { ADD_FAILURE() << "the program would end"; });
}

void MasterdataBase::TearDown()
{
    // DE1() is reset and closed before database_ is released, so no open connection outlives the
    // test database.
    DE1().reset();
    DE1().close();
    catalogue::restoreDefaultProgramEndHook();
    // Clears any log row sink a test installed, so it does not reach the next test.
    setLogRowSink({});
    // std::nullopt takes the clock off the fixed moment again.
    appclock::setFixed(std::nullopt);
    database_.reset();
    // Module1 is reset last, after everything that might still read it has gone.
    resetModule1();
}

qint32 MasterdataBase::add(const QString& table, const QVariantMap& values)
{
    // Returns the id of the new row as insertTestRow reports it; the column names are the map's
    // keys.
    return insertTestRow(db(), table, values);
}

QVariant MasterdataBase::valueOf(const QString& sql, const QVariantList& values)
{
    return scalarOf(db(), sql, values);
}

int MasterdataBase::count(const QString& table, const QString& where, const QVariantList& values)
{
    // Table and condition are spliced into the SQL text and only the values are bound; with the
    // defaults, count("firma") runs "SELECT COUNT(*) FROM firma WHERE 1 = 1".
    return valueOf(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2").arg(table, where), values).toInt();
}

void MasterdataBase::execute(const QString& sql, const QVariantList& values)
{
    QSqlQuery q(db());
    // EXPECT instead of ASSERT: a failed prepare is recorded with the driver's message, and the
    // test still goes on.
    EXPECT_TRUE(q.prepare(sql)) << q.lastError().text().toStdString();
    // Values are bound by position, so their order must follow the ? marks in sql.
    for (const QVariant& v : values)
        q.addBindValue(v);
    // A failed statement shows up as a test failure carrying the database's error text.
    EXPECT_TRUE(q.exec()) << q.lastError().text().toStdString();
}

qint32 MasterdataBase::addOperator(const QString& name)
{
    return add(QStringLiteral("provozovatel"), {{QStringLiteral("nazev"), name}, {QStringLiteral("mesto"), QStringLiteral("Brno")},
                                                {QStringLiteral("psc"), QStringLiteral("60200")},
                                                {QStringLiteral("adresa"), QStringLiteral("Hlavní 1")}});
}

qint32 MasterdataBase::addCentre(qint32 operatorId, const QString& name, const QVariant& inspector)
{
    QVariantMap values{{QStringLiteral("id_provozovatele"), operatorId},
                       {QStringLiteral("nazev"), name},
                       {QStringLiteral("adresa"), QStringLiteral("Dílenská 5")},
                       {QStringLiteral("psc"), QStringLiteral("61200")},
                       {QStringLiteral("mesto"), QStringLiteral("Brno")},
                       {QStringLiteral("prijmeni"), QStringLiteral("Nováková")},
                       {QStringLiteral("jmeno"), QStringLiteral("Jana")},
                       {QStringLiteral("rc"), QStringLiteral("energetička")}};
    // By default no id_revizaka goes into the insert, so the centre is stored without an
    // inspector.
    if (inspector.isValid())
        values.insert(QStringLiteral("id_revizaka"), inspector);
    return add(QStringLiteral("strediska"), values);
}

qint32 MasterdataBase::addVessel(qint32 centreId, const QString& name)
{
    // The serial and register numbers come from the name, e.g. addVessel(c, "K1") stores "K1-V"
    // and "K1-E".
    return add(QStringLiteral("tns_specifikace"), {{QStringLiteral("id_strediska"), centreId},
                                                   {QStringLiteral("tns_nazev"), name},
                                                   {QStringLiteral("umisteni"), QStringLiteral("kotelna")},
                                                   {QStringLiteral("tns_vyr_cislo"), name + QStringLiteral("-V")},
                                                   {QStringLiteral("tns_evidencni_cislo"), name + QStringLiteral("-E")}});
}

qint32 MasterdataBase::addStaff(qint32 centreId, const QString& surname, const QVariant& lastTraining)
{
    QVariantMap values{{QStringLiteral("id_strediska"), centreId},
                       {QStringLiteral("prijmeni"), surname},
                       {QStringLiteral("jmeno"), QStringLiteral("Petr")},
                       {QStringLiteral("rc"), QStringLiteral("650101/1234")},
                       {QStringLiteral("prac_zaraz"), QStringLiteral("topič")}};
    // Without a valid date, posl_skoleni is left out of the insert.
    if (lastTraining.isValid())
        values.insert(QStringLiteral("posl_skoleni"), lastTraining);
    return add(QStringLiteral("obsluhy"), values);
}

qint32 MasterdataBase::addContact(qint32 centreId, const QString& name)
{
    return add(QStringLiteral("strediska_kontakty"), {{QStringLiteral("id_strediska"), centreId},
                                                      {QStringLiteral("jmeno"), name},
                                                      {QStringLiteral("funkce"), QStringLiteral("mistr")}});
}

qint32 MasterdataBase::addInspector(const QString& surname, const QString& name)
{
    return add(QStringLiteral("revizaci"), {{QStringLiteral("prijmeni"), surname}, {QStringLiteral("jmeno"), name}});
}

qint32 MasterdataBase::addTemplateItem(const QString& code, double price)
{
    // The act is "Úkon " plus the code, so addTemplateItem("TZ", 500) stores the act "Úkon TZ",
    // and koruny is always 1 here.
    return add(QStringLiteral("cenik"), {{QStringLiteral("kod"), code},
                                         {QStringLiteral("ukon"), QStringLiteral("Úkon ") + code},
                                         {QStringLiteral("cena"), price},
                                         {QStringLiteral("koruny"), 1}});
}

QString MasterdataBase::errorLog() const
{
    QFile f(Module1().CestaLog);
    // An empty string when the log file cannot be opened, which is the case when nothing has been
    // logged yet; the file's bytes are read as UTF-8.
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}
