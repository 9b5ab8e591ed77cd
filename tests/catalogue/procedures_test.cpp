/*
 * Runs catalogue commands through DE1() on each engine of the CatalogueTest fixture and checks
 * them against rows inserted directly. The checks cover the staff due list against a six-month
 * cut-off, text and description lookups by id, and the two firma commands. They also cover the
 * revizeneprovedene work table, every non-procedure command run with synthesized arguments, a bit
 * parameter stored into a flag column, and moments written under a shifted server time zone. Two
 * plain tests check procedures::registeredNames against the command table and that no name is
 * registered twice. A test that needs a procedure body registers one only when none exists and
 * removes it afterwards.
 */
#include "CatalogueFixture.h"

#include "database/procedures/Registry.h"

#include <QSqlQuery>

using namespace catalogue;

namespace {

// Staff rows by their next training and next medical examination; today is 15.3.2026.
struct StaffCase {
    const char* surname;
    QDate nextTraining;
    QDate nextExamination;
    // Whether the row is expected among the names sqlObsluhy_nevyskolene returns.
    bool due;
};

TEST_P(CatalogueTest, StaffDueWithinSixMonthsOrPast)
{
    // Relative to 15.3.2026: 15.8 (five months) and 15.9 (exactly six) are due, while 16.9 is not,
    // so the six-month bound is inclusive. An examination on 1.4.2026 makes a row due on its own
    // even with training years off, and a row with neither date is not due.
    const StaffCase cases[] = {
        {"Za_pet_mesicu", QDate(2026, 8, 15), QDate(2029, 1, 1), true},
        {"Presne_za_pul_roku", QDate(2026, 9, 15), QDate(2029, 1, 1), true},
        {"Den_po_pul_roce", QDate(2026, 9, 16), QDate(2029, 1, 1), false},
        {"Za_sedm_mesicu", QDate(2026, 10, 15), QDate(2029, 1, 1), false},
        {"Propadle", QDate(2025, 1, 1), QDate(2029, 1, 1), true},
        {"Jen_prohlidka", QDate(2029, 1, 1), QDate(2026, 4, 1), true},
        {"Bez_terminu", QDate(), QDate(), false},
    };
    const qint32 op = addOperator(QStringLiteral("Chemička"));
    const qint32 centre = addCentre(op, QStringLiteral("Sklad kyselin"));
    QStringList expected;
    for (const StaffCase& c : cases) {
        // An invalid QDate goes in as a null QVariant, so the columns store NULL rather than an
        // invalid date.
        add(QStringLiteral("obsluhy"), {{"id_strediska", centre},
                                        {"prijmeni", QString::fromUtf8(c.surname)},
                                        {"jmeno", QStringLiteral("Jan")},
                                        {"pristi_skoleni", c.nextTraining.isValid() ? QVariant(c.nextTraining) : QVariant()},
                                        {"pristi_lek_prohl", c.nextExamination.isValid() ? QVariant(c.nextExamination) : QVariant()}});
        if (c.due)
            expected << QString::fromUtf8(c.surname);
    }
    // Both lists are sorted before comparing, since the command's row order is not part of the
    // check.
    const auto rs = DE1().run(QStringLiteral("sqlObsluhy_nevyskolene"));
    QStringList got = column(*rs, QStringLiteral("prijmeni"));
    got.sort();
    expected.sort();
    EXPECT_EQ(got, expected);
    // All rows share one centre and one operator, so whichever record is current carries the same
    // joined names.
    EXPECT_EQ(rs->field(QStringLiteral("nazev_stredisko")).toString(), QStringLiteral("Sklad kyselin"));
    EXPECT_EQ(rs->field(QStringLiteral("nazev_provozovatel")).toString(), QStringLiteral("Chemička"));
    // Dates come back as dates on both engines.
    rs->Find(QStringLiteral("prijmeni = 'Propadle'"));
    ASSERT_FALSE(rs->Eof());
    EXPECT_EQ(rs->field(QStringLiteral("pristi_skoleni")), QVariant(QDate(2025, 1, 1)));
}

TEST_P(CatalogueTest, DocumentAndDesktopDescriptionByTheirIds)
{
    // Both tables are emptied so that texty ids 3 and 4 and tlacitko 7 cannot collide with rows
    // already there.
    QSqlQuery clear(db());
    ASSERT_TRUE(clear.exec(QStringLiteral("DELETE FROM popisky")));
    ASSERT_TRUE(clear.exec(QStringLiteral("DELETE FROM texty")));
    add(QStringLiteral("texty"), {{"id", 3}, {"text", QStringLiteral("{\\rtf1 Předpisy}")}});
    add(QStringLiteral("texty"), {{"id", 4}, {"text", QStringLiteral("{\\rtf1 Normy}")}});
    QSqlQuery popis(db());
    ASSERT_TRUE(popis.prepare(QStringLiteral("INSERT INTO popisky (tlacitko, popis) VALUES (?, ?)")));
    popis.addBindValue(7);
    popis.addBindValue(QStringLiteral("{\\rtf1 Fakturace}"));
    ASSERT_TRUE(popis.exec());

    EXPECT_EQ(DE1().run(QStringLiteral("sqlTexty"), {4})->field(QStringLiteral("TEXT")).toString(), QStringLiteral("{\\rtf1 Normy}"));
    Zavri_recordset(QStringLiteral("sqlTexty"));
    // Id 99 matches no texty row, so Je_zaznam then reports no record.
    DE1().run(QStringLiteral("sqlTexty"), {99});
    EXPECT_FALSE(Je_zaznam(QStringLiteral("sqlTexty")));

    auto rs = DE1().run(QStringLiteral("sqlPopisky_hot_key"), {7});
    ASSERT_TRUE(Je_zaznam(QStringLiteral("sqlPopisky_hot_key")));
    EXPECT_EQ(rs->field(QStringLiteral("popis")).toString(), QStringLiteral("{\\rtf1 Fakturace}"));
    // The description recordset is editable and writes by the button number.
    rs->setField(QStringLiteral("popis"), QStringLiteral("{\\rtf1 Nová}"));
    // The write-back is checked by reading popisky directly, keyed on tlacitko 7.
    rs->Update();
    EXPECT_EQ(valueOf(QStringLiteral("SELECT popis FROM popisky WHERE tlacitko = 7")).toString(), QStringLiteral("{\\rtf1 Nová}"));
}

TEST_P(CatalogueTest, CompanyRecordThroughBothCommands)
{
    QSqlQuery q(db());
    // The UPDATE has no WHERE, so every firma row takes these values.
    ASSERT_TRUE(q.exec(QStringLiteral("UPDATE firma SET ico = '87654321', nazev = 'Revize s.r.o.'")));
    auto firma = DE1().run(QStringLiteral("sqlFirma"));
    ASSERT_TRUE(Je_zaznam(QStringLiteral("sqlFirma")));
    EXPECT_EQ(firma->field(QStringLiteral("ico")).toString(), QStringLiteral("87654321"));
    // A second command over the same table; the test requires it to return a different recordset
    // object from sqlFirma.
    auto edit = DE1().run(QStringLiteral("Firma"));
    EXPECT_NE(edit.get(), firma.get()) << "two commands, two recordsets";
    edit->setField(QStringLiteral("c_zjist_prot_post1"), QStringLiteral("00042"));
    edit->Update();
    EXPECT_EQ(valueOf(QStringLiteral("SELECT c_zjist_prot_post1 FROM firma")).toString(), QStringLiteral("00042"));
    // After closing sqlFirma's recordset, the test expects a fresh run to show the value written
    // through Firma.
    Zavri_recordset(QStringLiteral("sqlFirma"));
    EXPECT_EQ(DE1().run(QStringLiteral("sqlFirma"))->field(QStringLiteral("c_zjist_prot_post1")).toString(),
              QStringLiteral("00042"));
}

TEST_P(CatalogueTest, WorkTableCommandReadsAndWritesItsRows)
{
    // Two rows differing only in druh, both with pristi_revize passed as the QDate 1.3.2026, in
    // nine arguments.
    for (const char* druh : {"Provozní revize", "Vnitřní revize"})
        DE1().run(QStringLiteral("updRevizeNeprovedene"),
                  {QString::fromUtf8(druh), QStringLiteral("03/2026"), QStringLiteral("EV-1"), QStringLiteral("Provozovatel"),
                   QStringLiteral("Středisko"), QStringLiteral("Kotel"), QStringLiteral("V-1"), QStringLiteral("Kotel"),
                   QDate(2026, 3, 1)});
    // A date passed for a datetime parameter compares equal to the same date in a date column.
    EXPECT_EQ(valueOf(QStringLiteral("SELECT count(*) FROM revizeneprovedene WHERE pristi_revize = ?"), {QDate(2026, 3, 1)}).toInt(), 2);
    auto rs = DE1().run(QStringLiteral("RevizeNeprovedene"));
    ASSERT_EQ(rs->RecordCount(), 2);
    EXPECT_EQ(rs->field(QStringLiteral("pristi_revize")), QVariant(QDate(2026, 3, 1)));
    // Descending by druh puts "Vnitřní revize" before "Provozní revize" (V sorts after P), so the
    // edit lands on the row checked next.
    rs->setSort(QStringLiteral("druh DESC"));
    rs->MoveFirst();
    rs->setField(QStringLiteral("Mesic"), QStringLiteral("04/2026"));
    rs->Update();
    EXPECT_EQ(valueOf(QStringLiteral("SELECT mesic FROM revizeneprovedene WHERE druh = ?"), {QStringLiteral("Vnitřní revize")}).toString(),
              QStringLiteral("04/2026"));
    // The test expects initRevizeNeprovedene to empty the table; Requery reloads rs so that
    // RecordCount and Je_zaznam see it empty.
    DE1().run(QStringLiteral("initRevizeNeprovedene"));
    rs->Requery();
    EXPECT_EQ(rs->RecordCount(), 0);
    EXPECT_FALSE(Je_zaznam(QStringLiteral("RevizeNeprovedene")));
}

// Every SQL text and table command runs against our schema on this engine.
TEST_P(CatalogueTest, EveryTextAndTableCommandRuns)
{
    // One centre id serves as every integer argument and, as text, as every other text argument.
    const qint32 centre = addCentre(addOperator(QStringLiteral("Provozovatel")), QStringLiteral("Středisko"));
    for (const CommandDecl& c : commandTable()) {
        // Procedures are skipped; only SQL text and table commands are run here.
        if (c.kind == CommandKind::Procedure)
            continue;
        SCOPED_TRACE(c.name.toStdString());
        QVariantList args;
        for (const ParameterDecl& p : c.parameters) {
            // Arguments are picked by declared type: int and smallint get the centre id, datetime
            // gets 15.3.2026 8:30, and any other type gets the id as text, so id 5 becomes "5".
            if (p.type == QLatin1String("int") || p.type == QLatin1String("smallint"))
                args << centre;
            else if (p.type == QLatin1String("datetime"))
                args << QDateTime(QDate(2026, 3, 15), QTime(8, 30));
            else
                args << QString::number(centre);   // a text that is also a valid key
        }
        // Each command's error is caught, so a failing command adds one failure and the loop goes
        // on to the rest.
        try {
            const auto rs = DE1().run(c.name, args);
            // A recordset must come back exactly when the command is declared to return rows, and
            // it must be updatable exactly when the command is declared editable.
            EXPECT_EQ(rs != nullptr, c.returnsRows);
            if (rs) {
                EXPECT_EQ(rs->isUpdatable(), c.isEditable());
            }
        } catch (const RuntimeError& e) {
            ADD_FAILURE() << e.description().toStdString();
        }
    }
    // No command may trigger the fixture's program-end hook.
    EXPECT_EQ(endCalls, 0);
}

TEST(ProcedureRegistry, EveryBodyBelongsToADeclaredCommand)
{
    QSet<QString> declared;
    for (const CommandDecl& c : commandTable()) {
        // Shape commands take the name from their shape's parentProcedure, others from runs. The
        // name is computed before the kind check, so findShape runs for every shape command.
        QString name = c.isShape() ? findShape(c.name)->parentProcedure : c.runs;
        if (c.kind != CommandKind::Procedure)
            continue;
        // Strips a "dbo." prefix in any case: "DBO.spX" becomes "spX", then "spx" once lowered,
        // matching the lowered registered names.
        if (name.startsWith(QLatin1String("dbo."), Qt::CaseInsensitive))
            name = name.mid(4);
        declared.insert(name.toLower());
    }
    // Each registered body must be named by at least one declared Procedure command.
    for (const QString& name : procedures::registeredNames())
        EXPECT_TRUE(declared.contains(name.toLower())) << name.toStdString() << " is called by no command";
}

// Two source files registering one name would leave only the later body in use.
TEST(ProcedureRegistry, NoProcedureIsWrittenTwice)
{
    EXPECT_EQ(procedures::duplicateNames(), QStringList());
}


// A truth value passed for a bit parameter stores into an integer flag column on PostgreSQL too,
// which refuses a boolean.
TEST_P(CatalogueTest, BitParameterStoresIntoAFlagColumn)
{
    // Without a registered body, one is added that sets vytistena from the second argument for the
    // id in the first. hadBody makes sure only a body added here gets removed.
    const QString name = QStringLiteral("spRevize_vytistena_update");
    const bool hadBody = procedures::isRegistered(name);
    if (!hadBody)
        procedures::registerProcedure(name, procedures::Access::Writes, [](procedures::Context& c, const QVariantList& a) -> std::optional<procedures::Result> {
            c.execute(QStringLiteral("UPDATE revize SET vytistena = ? WHERE id = ?"), {a.value(1), a.value(0)});
            return std::nullopt;
        });
    // Builds operator, centre, vessel and space in turn, then a revize row whose id is the first
    // argument.
    const qint32 space = addSpace(addVessel(addCentre(addOperator(QStringLiteral("P")), QStringLiteral("S")),
                                            QStringLiteral("V")), QStringLiteral("Prostor"));
    const qint32 id = addInspection(space, QStringLiteral("R-1"));
    try {
        // The flag is passed as a C++ bool, and the check reads it back as the integer 1.
        DE1().run(name, {id, true});
    } catch (const RuntimeError& e) {
        ADD_FAILURE() << e.description().toStdString();
    }
    if (!hadBody)
        procedures::unregisterProcedure(name);
    EXPECT_EQ(valueOf(QStringLiteral("SELECT vytistena FROM revize WHERE id = ?"), {id}).toInt(), 1);
}


// Moments written through a server whose time zone is not the workstation's.
struct MomentCase {
    // readBack is the query that reads the column back; stored is the expected value, a QDateTime,
    // or a QDate for a date column.
    const char* name;
    const char* command;
    const char* readBack;
    QDateTime written;
    QVariant stored;
};

TEST_P(CatalogueTest, MomentsKeepTheirWallClockWhateverTheServerZone)
{
    const MomentCase cases[] = {
        {"error_log_moment", "updVelunlog", "SELECT datum_chyby FROM velunlog",
         QDateTime(QDate(2026, 3, 15), QTime(10, 0)), QDateTime(QDate(2026, 3, 15), QTime(10, 0))},
        {"due_month_at_midnight", "updRevizeNeprovedene", "SELECT pristi_revize FROM revizeneprovedene",
         QDateTime(QDate(2026, 3, 1), QTime(0, 0)), QDate(2026, 3, 1)},
    };
    // Only PostgreSQL has a server zone to shift, and it is set on DE1's connection, which the
    // commands run on.
    if (engine() == schema::Engine::PostgreSQL) {
        // Twelve hours west of the workstation, so local midnight falls on the server's day before.
        const int localHours = QDateTime::currentDateTime().offsetFromUtc() / 3600;
        QSqlQuery zone(DE1().connection());
        ASSERT_TRUE(zone.exec(QStringLiteral("SET TIME ZONE %1").arg(localHours - 12)));
    }
    for (const MomentCase& c : cases) {
        SCOPED_TRACE(c.name);
        const CommandDecl& command = DE1().command(QString::fromUtf8(c.command));
        QVariantList args;
        // Every parameter but the last gets "x", and only the last carries the moment:
        // updRevizeNeprovedene's nine parameters get eight "x" and the date.
        for (int i = 0; i + 1 < command.parameters.size(); ++i)
            args << QStringLiteral("x");
        args << c.written;
        DE1().run(command.name, args);
        // Without it the driver sends UTC and the server stores another hour, or the day before.
        QVariant got = valueOf(QString::fromUtf8(c.readBack));
        // When the driver returns text, the date case parses the first ten characters as an ISO
        // date, and otherwise the text is parsed as "yyyy-MM-dd HH:mm:ss".
        if (got.typeId() == QMetaType::QString)
            got = c.stored.typeId() == QMetaType::QDate
                ? QVariant(QDate::fromString(got.toString().left(10), Qt::ISODate))
                : QVariant(QDateTime::fromString(got.toString(), QStringLiteral("yyyy-MM-dd HH:mm:ss")));
        EXPECT_EQ(got, c.stored);
    }
}

}  // namespace
