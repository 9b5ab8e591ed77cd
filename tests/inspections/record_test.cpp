/*
 * Tests how an inspection report is saved. It starts with the pure rules: which date column a kind
 * stamps on the spaces, and which entries a save refuses. It then saves through the inspections
 * functions against both engines. The database tests build an entry with newEntry, usually on a
 * provisional row from createProvisional, and call saveInspection. They then read back the stored
 * row, its revize_prostory links, the spaces' date columns and the number counter. The cases cover
 * numbering while another workstation is saving, rollback after a failure part-way through,
 * re-saves, conflict detection against the row the entry was filled from, and cancelling a
 * provisional report.
 */
#include "InspectionFixture.h"

#include "database/connection/Connection.h"
#include "database/procedures/InspectionProcedures.h"
#include "database/procedures/NumberSeries.h"
#include "inspections/InspectionRecord.h"
#include "platform/RuntimeError.h"
#include "platform/data/Recordset.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <atomic>
#include <thread>

using inspections::InspectionEntry;

namespace {

// --- the stamp's columns, without a database ---------------------------------------------

struct StampCase {
    const char* name;
    const char* kind;
    const char* column;   // nullptr: nothing is stamped
};

class StampColumnTest : public ::testing::TestWithParam<StampCase> {};

TEST_P(StampColumnTest, KindStampsItsColumn)
{
    const std::optional<QString> column = procedures::stampColumn(QString::fromUtf8(GetParam().kind));
    if (GetParam().column)
        EXPECT_EQ(column.value_or(QStringLiteral("<none>")), QString::fromLatin1(GetParam().column));
    else
        EXPECT_FALSE(column.has_value()) << column->toStdString();
}

// "1. Provozní revize" stamps the same column as the plain operational kind. Matching is exact, so
// lower case, missing diacritics or an empty kind stamp nothing.
INSTANTIATE_TEST_SUITE_P(
    Kinds, StampColumnTest,
    ::testing::Values(StampCase{"initial", "Výchozí revize", "datum_vychozi"},
                      StampCase{"operational", "Provozní revize", "datum_provozni"},
                      StampCase{"first_operational", "1. Provozní revize", "datum_provozni"},
                      StampCase{"internal", "Vnitřní revize", "datum_vnitrni"},
                      StampCase{"tightness", "Zkouška těsnosti", "datum_zkouska_tesnosti"},
                      StampCase{"pressure", "Tlaková zkouška", "datum_tlakova_zkouska"},
                      StampCase{"construction", "Stavební zkouška", "datum_1_tz"},
                      StampCase{"lower_case", "provozní revize", nullptr},
                      StampCase{"without_diacritics", "Provozni revize", nullptr},
                      StampCase{"empty", "", nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

// --- what a save refuses ------------------------------------------------------------------

struct RefusalCase {
    const char* name;
    bool withSpace;
    const char* kind;
    const char* date;
    const char* checkDate;
    const char* message;   // nullptr: accepted
};

class SaveRefusalTest : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(SaveRefusalTest, RefusesBeforeWriting)
{
    const RefusalCase& c = GetParam();
    InspectionEntry e;
    // Any space id means the entry names a vessel; with no space at all the save is refused with
    // the no-TNS message.
    if (c.withSpace)
        e.spaces = {7};
    e.kind = QString::fromUtf8(c.kind);
    e.date = QString::fromUtf8(c.date);
    // Only the third check date is filled, and its message names the safety-valve test field.
    e.checkDates = {QString(), QString(), QString::fromUtf8(c.checkDate), QString()};
    // These are the kinds a save accepts. "Revize" is not among them and is refused like an empty
    // kind.
    const QStringList kinds{QStringLiteral("Provozní revize"), QStringLiteral("Výchozí revize")};
    const std::optional<QString> refusal = inspections::saveRefusal(e, kinds);
    if (c.message)
        EXPECT_EQ(refusal.value_or(QString()), QString::fromUtf8(c.message));
    else
        EXPECT_FALSE(refusal.has_value()) << refusal->toStdString();
}

// Empty dates pass. "31.2.2026" has the right shape but names no real day, and "zítra" is refused
// the same way; each message quotes what was typed.
INSTANTIATE_TEST_SUITE_P(
    Cases, SaveRefusalTest,
    ::testing::Values(
        RefusalCase{"accepted", true, "Provozní revize", "5.3.2026", "1.2.2026", nullptr},
        RefusalCase{"empty_dates_accepted", true, "Provozní revize", "", "", nullptr},
        RefusalCase{"no_vessel", false, "Provozní revize", "5.3.2026", "", "Není vybrána žádná TNS"},
        RefusalCase{"no_kind", true, "", "5.3.2026", "", "Vyberte druh revize ze seznamu."},
        RefusalCase{"unknown_kind", true, "Revize", "5.3.2026", "", "Vyberte druh revize ze seznamu."},
        RefusalCase{"invalid_date", true, "Provozní revize", "31.2.2026", "",
                    "V poli \"Datum provedení\" není datum: 31.2.2026\nZadejte datum ve tvaru den.měsíc.rok, "
                    "například 5.3.2004."},
        RefusalCase{"invalid_check_date", true, "Provozní revize", "5.3.2026", "zítra",
                    "V poli \"Odzkoušení pojistného ventilu\" není datum: zítra\nZadejte datum ve tvaru "
                    "den.měsíc.rok, například 5.3.2004."}),
    [](const auto& info) { return std::string(info.param.name); });

// --- saving on both engines ----------------------------------------------------------------

class RecordTest : public InspectionTest {
protected:
    // Builds a new report on every fixture space with the proposed number left unchanged. addMode
    // marks it as an add, and that is when the counter moves.
    InspectionEntry newEntry(qint32 id)
    {
        InspectionEntry e;
        e.id = id;
        e.addMode = true;
        e.number = e.proposedNumber = QStringLiteral("RZ00099");
        e.date = QStringLiteral("10.3.2026");
        e.kind = QStringLiteral("Provozní revize");
        e.checkDates = {QString(), QString(), QString(), QString()};
        e.space = spaces_.first();
        e.spaces = spaces_;
        return e;
    }
    // Counts the revize_prostory rows that join the report to its spaces.
    int links(qint32 id) { return count(QStringLiteral("revize_prostory"), QStringLiteral("id_revize = ?"), {id}); }
    QDate spaceDate(qint32 space, const QString& column)
    {
        return valueOf(QStringLiteral("SELECT %1 FROM tns_prostory WHERE id = ?").arg(column), {space}).toDate();
    }
};

TEST_P(RecordTest, AddStoresRowLinksStampsAndAdvancesTheCounter)
{
    const qint32 id = inspections::createProvisional();
    // The provisional row already carries a date; the save replaces it with the entry's 10.3.2026.
    EXPECT_EQ(valueOf(QStringLiteral("SELECT dne FROM revize WHERE id = ?"), {id}).toDate(), QDate(2026, 3, 15));
    const inspections::SaveOutcome out = inspections::saveInspection(newEntry(id));
    EXPECT_EQ(out.number, QStringLiteral("RZ00099"));
    EXPECT_TRUE(out.notice.isEmpty());
    EXPECT_EQ(valueOf(QStringLiteral("SELECT cislo FROM revize WHERE id = ?"), {id}).toString(), QStringLiteral("RZ00099"));
    EXPECT_EQ(valueOf(QStringLiteral("SELECT dne FROM revize WHERE id = ?"), {id}).toDate(), QDate(2026, 3, 10));
    // Three links, one per fixture space, and every space gets the date in its operational column.
    EXPECT_EQ(links(id), 3);
    for (qint32 space : spaces_)
        EXPECT_EQ(spaceDate(space, QStringLiteral("datum_provozni")), QDate(2026, 3, 10));
    // The counter holds the next number to issue: 00099 was used, so 00100 is next.
    EXPECT_EQ(counter(), QStringLiteral("00100"));
}

TEST_P(RecordTest, TypedNumberIsStoredAsTypedAndTheCounterStillAdvances)
{
    InspectionEntry e = newEntry(inspections::createProvisional());
    // A typed number that differs from the proposal is stored as typed, yet the counter still
    // moves from 00099 to 00100.
    e.number = QStringLiteral("5/2026");
    EXPECT_EQ(inspections::saveInspection(e).number, QStringLiteral("5/2026"));
    EXPECT_EQ(valueOf(QStringLiteral("SELECT cislo FROM revize WHERE id = ?"), {e.id}).toString(), QStringLiteral("5/2026"));
    EXPECT_EQ(counter(), QStringLiteral("00100"));
}

// A number taken meanwhile by another workstation gives the next one, so no number is stored twice.
TEST_P(RecordTest, NumberTakenMeanwhileByAnotherWorkstationGivesTheNextOne)
{
    const InspectionEntry e = newEntry(inspections::createProvisional());
    // Spinning on issued ensures the other transaction holds the counter before the save starts.
    // The sleep keeps it held, so the save has to wait for the commit.
    std::atomic<bool> issued = false;
    const dbengine::ConnectionSettings other = settings();
    std::thread workstation([&] {
        const QString name = QStringLiteral("other_workstation");
        {
            QSqlDatabase db = dbengine::openConnection(name, other);
            procedures::TransactionScope scope(db);
            procedures::issueNextNumber(scope.context(), procedures::NumberSeries::InspectionReport);
            issued = true;
            // Holds its lock while this workstation saves; the save must wait for it.
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            scope.commit();
        }
        dbengine::closeConnection(name);
    });
    while (!issued)
        std::this_thread::yield();
    inspections::SaveOutcome out;
    EXPECT_NO_THROW(out = inspections::saveInspection(e));
    workstation.join();
    // The other workstation took 00099 and left 00100. The save then finds its proposal taken,
    // receives RZ00100, leaves the counter at 00101 and reports the new number in its notice.
    EXPECT_EQ(out.number, QStringLiteral("RZ00100"));
    EXPECT_EQ(out.notice, QStringLiteral("Navržené číslo zprávy mezitím použil jiný uživatel, zpráva dostala číslo RZ00100."));
    EXPECT_EQ(counter(), QStringLiteral("00101"));
}

// A save that fails half-way leaves neither the row, its links nor the raised counter behind.
TEST_P(RecordTest, FailureHalfWayLeavesEverythingAsItWas)
{
    QSqlQuery ddl(db());
    // The trigger rejects only the stamp on the last space, after earlier parts of the save have
    // already been written. PostgreSQL needs the raising function created first, while SQLite
    // raises inline.
    if (engine() == schema::Engine::SQLite) {
        ASSERT_TRUE(ddl.exec(QStringLiteral("CREATE TRIGGER refuse_stamp BEFORE UPDATE OF datum_provozni ON tns_prostory "
                                            "WHEN NEW.id = %1 BEGIN SELECT RAISE(ABORT, 'refused'); END")
                                 .arg(spaces_.last())));
    } else {
        ASSERT_TRUE(ddl.exec(QStringLiteral("CREATE FUNCTION refuse_stamp() RETURNS trigger AS $$ BEGIN "
                                            "RAISE EXCEPTION 'refused'; END $$ LANGUAGE plpgsql")));
        ASSERT_TRUE(ddl.exec(QStringLiteral("CREATE TRIGGER refuse_stamp BEFORE UPDATE OF datum_provozni ON tns_prostory "
                                            "FOR EACH ROW WHEN (NEW.id = %1) EXECUTE FUNCTION refuse_stamp()")
                                 .arg(spaces_.last())));
    }
    const qint32 id = inspections::createProvisional();
    EXPECT_THROW(inspections::saveInspection(newEntry(id)), RuntimeError);
    // The number, the links, the first space's stamp and the counter are all back where they were
    // before the save, so they roll back together.
    EXPECT_TRUE(valueOf(QStringLiteral("SELECT cislo FROM revize WHERE id = ?"), {id}).isNull());
    EXPECT_EQ(links(id), 0);
    EXPECT_FALSE(spaceDate(spaces_.first(), QStringLiteral("datum_provozni")).isValid());
    EXPECT_EQ(counter(), QStringLiteral("00099"));
    // The catalogue reads what it wrote meanwhile again.
    const auto row = DE1().recordset(QStringLiteral("sqlRevize_kratka_podle_id"));
    ASSERT_TRUE(row && row->isOpen());
    EXPECT_TRUE(row->field(QStringLiteral("cislo")).isNull());
}

TEST_P(RecordTest, ResaveOfTheSecondSpaceKeepsItAndStampsNothingElse)
{
    // The report is stored on the second space only. Re-saved with addMode off, it keeps that
    // space, writes one link, stamps only that space and leaves the counter at 00099.
    const qint32 id = addReport(QStringLiteral("RZ00050"), QStringLiteral("Provozní revize"), {spaces_[1]});
    InspectionEntry e = newEntry(id);
    e.addMode = false;
    e.number = QStringLiteral("RZ00050");
    e.space = spaces_[1];
    e.spaces = {spaces_[1]};
    inspections::saveInspection(e);
    EXPECT_EQ(valueOf(QStringLiteral("SELECT id_tns FROM revize WHERE id = ?"), {id}).toInt(), spaces_[1]);
    EXPECT_EQ(valueOf(QStringLiteral("SELECT id_tns FROM revize_prostory WHERE id_revize = ?"), {id}).toInt(), spaces_[1]);
    EXPECT_EQ(links(id), 1);
    EXPECT_EQ(spaceDate(spaces_[1], QStringLiteral("datum_provozni")), QDate(2026, 3, 10));
    EXPECT_FALSE(spaceDate(spaces_[0], QStringLiteral("datum_provozni")).isValid());
    EXPECT_FALSE(spaceDate(spaces_[2], QStringLiteral("datum_provozni")).isValid());
    EXPECT_EQ(counter(), QStringLiteral("00099"));
}

// An empty date box keeps the stored dates of the spaces: sent as 1.1.1900, it lets a re-save move
// their dates back.
TEST_P(RecordTest, EmptyDateKeepsTheStoredDateAndNoDateMovesBack)
{
    const qint32 id = addReport(QStringLiteral("RZ00050"), QStringLiteral("Vnitřní revize"), {spaces_[0]});
    // Space 0 already has 1.1.2026 and the report has a manometer check date; the entry then has
    // its date cleared.
    execute(QStringLiteral("UPDATE tns_prostory SET datum_vnitrni = ? WHERE id = ?"), {QDate(2026, 1, 1), spaces_[0]});
    execute(QStringLiteral("UPDATE revize SET kontrola_manometru = ? WHERE id = ?"), {QDate(2025, 5, 5), id});
    InspectionEntry e = newEntry(id);
    e.addMode = false;
    e.number = QStringLiteral("RZ00050");
    e.kind = QStringLiteral("Vnitřní revize");
    e.date.clear();
    e.space = spaces_[0];
    e.spaces = {spaces_[0], spaces_[1]};
    inspections::saveInspection(e);
    // With the date box empty, the stored 1.6.2025 stays. Space 0 keeps its later 1.1.2026 rather
    // than moving back, and space 1, which had no date, gets 1.6.2025.
    EXPECT_EQ(valueOf(QStringLiteral("SELECT dne FROM revize WHERE id = ?"), {id}).toDate(), QDate(2025, 6, 1));
    EXPECT_EQ(valueOf(QStringLiteral("SELECT kontrola_manometru FROM revize WHERE id = ?"), {id}).toDate(), QDate(2025, 5, 5));
    EXPECT_EQ(spaceDate(spaces_[0], QStringLiteral("datum_vnitrni")), QDate(2026, 1, 1));
    EXPECT_EQ(spaceDate(spaces_[1], QStringLiteral("datum_vnitrni")), QDate(2025, 6, 1));
}

// A save over another workstation's save writes nothing: a save that compares with the row it has
// just read overwrites that save and leaves its own stamps on the spaces.
TEST_P(RecordTest, SaveOverAnotherWorkstationsSaveWritesNothing)
{
    const qint32 id = addReport(QStringLiteral("RZ00050"), QStringLiteral("Provozní revize"), spaces_);
    InspectionEntry e = newEntry(id);
    e.addMode = false;
    // filledFrom is the row as it is read now; the save compares the stored row against it and
    // must refuse any difference.
    e.filledFrom = inspections::storedReport(id);
    ASSERT_TRUE(e.filledFrom.has_value());
    struct Change {
        const char* name;
        const char* sql;
    };
    // Each change touches a different part of the stored report: its number, the printed flag, a
    // check date, and the set of linked spaces, here reduced by deleting links.
    const Change changes[] = {
        {"number", "UPDATE revize SET cislo = 'RZ00060' WHERE id = ?"},
        {"printed", "UPDATE revize SET vytistena = 1 WHERE id = ?"},
        {"check_date", "UPDATE revize SET kontrola_pojventilu = '2026-02-01' WHERE id = ?"},
        {"covered_spaces", "DELETE FROM revize_prostory WHERE id_revize = ? AND id_tns <> (SELECT MIN(id_tns) FROM revize_prostory)"}};
    for (const Change& change : changes) {
        SCOPED_TRACE(change.name);
        // The other workstation, through its own connection.
        execute(QString::fromLatin1(change.sql), {id});
        const QVariant numberBefore = valueOf(QStringLiteral("SELECT cislo FROM revize WHERE id = ?"), {id});
        const int linksBefore = links(id);
        try {
            // Every refusal must be a rowConflict RuntimeError. It must leave the number, the
            // date, the links and all spaces' stamps exactly as the other save left them.
            inspections::saveInspection(e);
            ADD_FAILURE() << "stored over the other save";
        } catch (const RuntimeError& failure) {
            EXPECT_EQ(failure.number(), data::errors::rowConflict);
        }
        EXPECT_EQ(valueOf(QStringLiteral("SELECT cislo FROM revize WHERE id = ?"), {id}), numberBefore);
        EXPECT_EQ(valueOf(QStringLiteral("SELECT dne FROM revize WHERE id = ?"), {id}).toDate(), QDate(2025, 6, 1));
        EXPECT_EQ(links(id), linksBefore);
        EXPECT_EQ(count(QStringLiteral("tns_prostory"), QStringLiteral("datum_provozni IS NOT NULL")), 0);
        // Refreshing filledFrom after each round makes the next round differ only by its own
        // change; the changes accumulate.
        e.filledFrom = inspections::storedReport(id);
    }
    // Filled from what is stored now, the save goes through.
    EXPECT_NO_THROW(inspections::saveInspection(e));
    EXPECT_EQ(valueOf(QStringLiteral("SELECT dne FROM revize WHERE id = ?"), {id}).toDate(), QDate(2026, 3, 10));
    EXPECT_EQ(count(QStringLiteral("tns_prostory"), QStringLiteral("datum_provozni IS NOT NULL")), 3);
}

TEST_P(RecordTest, CancelRemovesTheRowItsLinesPhotoRowsAndFiles)
{
    const qint32 id = inspections::createProvisional();
    // A status line, a photo row and the photo's file on disk all belong to the provisional
    // report.
    add(QStringLiteral("revize_stav"), {{QStringLiteral("id_revize"), id}, {QStringLiteral("cislo"), 1}, {QStringLiteral("stav"), QStringLiteral("Koroze")}});
    const qint32 photo = add(QStringLiteral("revize_fotodokumentace"), {{QStringLiteral("id_revize"), id}, {QStringLiteral("popis"), QStringLiteral("Víko")}});
    ASSERT_TRUE(QDir().mkpath(inspections::photoFolder()));
    QFile file(inspections::photoFile(photo));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("jpeg");
    file.close();
    // Cancelling deletes all of them, including the file.
    inspections::cancelProvisional(id);
    EXPECT_EQ(count(QStringLiteral("revize"), QStringLiteral("id = ?"), {id}), 0);
    EXPECT_EQ(count(QStringLiteral("revize_stav")), 0);
    EXPECT_EQ(count(QStringLiteral("revize_fotodokumentace")), 0);
    EXPECT_FALSE(QFile::exists(inspections::photoFile(photo)));
}

INSTANTIATE_TEST_SUITE_P(Engines, RecordTest, bothEngines(), engineTestName);

}  // namespace
