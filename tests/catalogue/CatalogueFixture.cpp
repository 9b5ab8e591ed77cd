/*
 * Prepares each catalogue test on one database engine and gives the tests helpers that insert rows
 * over the test's own connection and read values back. SetUp fixes the module state and the clock,
 * opens a fresh database and opens DE1 on its settings with a hook that counts program-end
 * requests in endCalls. TearDown undoes all of this so the next test starts from the defaults. The
 * add helpers form a chain: operator, centre, vessel, space, inspection, each fed the id the one
 * before returned. loseConnection cuts DE1's own connection while the test's connection keeps
 * working.
 */
#include "CatalogueFixture.h"

#include "core/ErrorLog.h"
#include "core/Module1.h"
#include "platform/Clock.h"

#include <QSqlError>
#include <QSqlQuery>

void CatalogueTest::SetUp()
{
    // Module values and the fixed clock are set before anything opens, so every test starts from
    // the same state and time.
    resetModule1();
    appclock::setFixed(QDateTime(QDate(2026, 3, 15), QTime(10, 0)));
    database_ = TestDatabase::open(engine(), true);
    REVIZE_END_TEST_WITHOUT_DATABASE(database_, engine());
    // The reset drops recordsets left by an earlier open, so a command this test never ran has no
    // recordset.
    DE1().reset();
    DE1().open(settings());
    // Tests expect endCalls to stay 0 to show that a refusal did not ask the program to end.
    catalogue::setProgramEndHook([this] { ++endCalls; });
}

void CatalogueTest::TearDown()
{
    // DE1 lets go of its recordsets and its connection before the test database is dropped last.
    // The hooks, log sink and clock go back to their defaults.
    DE1().reset();
    DE1().close();
    catalogue::restoreDefaultProgramEndHook();
    setLogRowSink({});
    appclock::setFixed(std::nullopt);
    database_.reset();
}

dbengine::ConnectionSettings CatalogueTest::settings() const
{
    return database_->connectionSettings();
}

qint32 CatalogueTest::add(const QString& table, const QVariantMap& values)
{
    return insertTestRow(db(), table, values);
}

QStringList CatalogueTest::column(data::Recordset& rs, const QString& field)
{
    QStringList values;
    // Reads by row index, so the recordset's current row does not move. An empty recordset gives
    // an empty list.
    for (int row = 0; row < rs.RecordCount(); ++row)
        values << rs.valueAt(row, rs.columnIndex(field)).toString();
    return values;
}

QVariant CatalogueTest::valueOf(const QString& sql, const QVariantList& values)
{
    return scalarOf(db(), sql, values);
}

qint32 CatalogueTest::addOperator(const QString& name)
{
    return add(QStringLiteral("provozovatel"), {{QStringLiteral("nazev"), name}});
}

qint32 CatalogueTest::addCentre(qint32 operatorId, const QString& name)
{
    // The fixed surname and first name make up the responsible person that Revize_hromadna tests
    // read back as osoba_zodp.
    return add(QStringLiteral("strediska"), {{QStringLiteral("id_provozovatele"), operatorId},
                                             {QStringLiteral("nazev"), name},
                                             {QStringLiteral("prijmeni"), QStringLiteral("Nováková")},
                                             {QStringLiteral("jmeno"), QStringLiteral("Jana")}});
}

qint32 CatalogueTest::addVessel(qint32 centreId, const QString& name)
{
    // The registration number is the name with "-EV" added, so "Kotel" gives "Kotel-EV".
    return add(QStringLiteral("tns_specifikace"), {{QStringLiteral("id_strediska"), centreId},
                                                   {QStringLiteral("tns_nazev"), name},
                                                   {QStringLiteral("tns_evidencni_cislo"), name + QStringLiteral("-EV")}});
}

qint32 CatalogueTest::addSpace(qint32 vesselId, const QString& name)
{
    // The volume is fixed at 250.0; a test changes it to 250.5 so that the change can be seen.
    return add(QStringLiteral("tns_prostory"), {{QStringLiteral("id_tns"), vesselId},
                                                {QStringLiteral("tns_nazev"), name},
                                                {QStringLiteral("tns_objem"), 250.0}});
}

qint32 CatalogueTest::addInspection(qint32 spaceId, const QString& number, double price)
{
    const qint32 id = add(QStringLiteral("revize"), {{QStringLiteral("id_tns"), spaceId},
                                                    {QStringLiteral("cislo"), number},
                                                    {QStringLiteral("druh"), QStringLiteral("Vnitřní revize")},
                                                    {QStringLiteral("fakturacni_cena"), price}});
    // The revize_prostory row ties the inspection to its space as well, which queries reaching
    // inspections through that table rely on.
    add(QStringLiteral("revize_prostory"), {{QStringLiteral("id_revize"), id}, {QStringLiteral("id_tns"), spaceId}});
    return id;
}

void CatalogueTest::loseConnection()
{
    QSqlDatabase live = DE1().connection();
    if (engine() == schema::Engine::SQLite) {
        // The file handle dies under the catalogue.
        live.close();
        return;
    }
    // On PostgreSQL, DE1's own connection reports its backend pid. The kill is sent over the
    // test's connection because DE1's connection is the one being ended.
    QSqlQuery pid(live);
    ASSERT_TRUE(pid.exec(QStringLiteral("SELECT pg_backend_pid()")) && pid.next());
    const int backend = pid.value(0).toInt();
    QSqlQuery kill(db());
    // With a time-out the server answers only once the backend has ended.
    ASSERT_TRUE(kill.prepare(QStringLiteral("SELECT pg_terminate_backend(?, 10000)")));
    kill.addBindValue(backend);
    ASSERT_TRUE(kill.exec() && kill.next()) << kill.lastError().text().toStdString();
    // False would mean the backend was still there when the wait ran out.
    ASSERT_TRUE(kill.value(0).toBool());
}

// The same loop as the fixture's static column, for code outside the fixture.
QStringList column(data::Recordset& rs, const QString& field)
{
    QStringList values;
    for (int row = 0; row < rs.RecordCount(); ++row)
        values << rs.valueAt(row, rs.columnIndex(field)).toString();
    return values;
}
