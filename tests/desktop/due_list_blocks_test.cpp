#include "DesktopFixture.h"

#include <QHeaderView>
#include <QScrollBar>
#include <QSqlError>
#include <QTableView>

#include <algorithm>
#include <vector>

namespace {

using registerfixture::SpaceDates;

// The desktop on either engine; the register can grow to a due list of thousands of rows.
class DesktopDueList : public DesktopFixture, public testing::WithParamInterface<schema::Engine> {
protected:
    schema::Engine engine() const override { return GetParam(); }

    // Twenty spaces inspected last in the 1950s, every year: about 4,000 due rows, with
    // three operators' names repeated over many rows.
    void addLongRegister()
    {
        using namespace registerfixture;
        QSqlDatabase db = tdb_->db();
        for (int o = 0; o < 3; ++o) {
            const qint32 op = addOperator(db, QStringLiteral("Provozovatel %1").arg(char('C' - o)));
            const qint32 centre = addCentre(db, op, QStringLiteral("Středisko %1").arg(o));
            for (int v = 0; v < 7; ++v) {
                const qint32 vessel = addVessel(db, centre, QStringLiteral("EV-%1").arg((v * 7 + o) % 5),
                                                QStringLiteral("Nádoba"), QStringLiteral("V%1").arg(v));
                const QDate last(1950 + v, 1 + v, 10);
                addSpace(db, vessel, QStringLiteral("prostor %1").arg(v % 3), SpaceDates{last, 1, last, 2, last, 3, last, 1});
            }
        }
    }

    void refresh() { desktop_->Command1(14)->click(); }

    data::PagedRowsModel* blocks() const { return desktop_->grdSeznam()->pagedRows(); }

    QList<qint64> ids(const QString& sql)
    {
        QList<qint64> result;
        QSqlQuery q(tdb_->db());
        EXPECT_TRUE(q.exec(sql)) << q.lastError().text().toStdString();
        while (q.next())
            result << q.value(0).toLongLong();
        return result;
    }

    // The ids the grid shows, read out of order: from the middle down to the end, then back up
    // to the first row, so blocks come after a key, before a key and at a jump.
    QList<qint64> idsShown()
    {
        const int rows = blocks()->rowCount();
        std::vector<qint64> shown(size_t(rows), -1);
        for (int r = rows / 2; r < rows; ++r)
            shown[size_t(r)] = blocks()->value(r, QStringLiteral("id")).toLongLong();
        for (int r = rows / 2 - 1; r >= 0; --r)
            shown[size_t(r)] = blocks()->value(r, QStringLiteral("id")).toLongLong();
        return QList<qint64>(shown.begin(), shown.end());
    }
};

// The refresh once read every row of the due list into memory; the grid now counts them and
// reads the rows it shows, in the table's order.
TEST_P(DesktopDueList, RefreshShowsTheTablesRowsReadInBlocks)
{
    makeDesktop();
    QSqlQuery q(tdb_->db());
    ASSERT_TRUE(q.exec(QStringLiteral("UPDATE tns_prostory SET datum_vnitrni = '2000-01-15'")));
    refresh();
    ASSERT_NE(blocks(), nullptr) << "the grid holds the whole list";
    EXPECT_EQ(desktop_->grdSeznam()->DataMember().toStdString(), "RevizeNeprovedene");
    const std::shared_ptr<data::Recordset> whole = DE1().recordset(QStringLiteral("RevizeNeprovedene"));
    EXPECT_TRUE(!whole || !whole->isOpen()) << "the whole list was read as well";

    QStringList table;
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT mesic, tns_evidencni_cislo, druh FROM revizeneprovedene ORDER BY id")));
    while (q.next())
        table << q.value(0).toString() + QLatin1Char('|') + q.value(1).toString() + QLatin1Char('|') + q.value(2).toString();
    QStringList shown;
    const QStringList months = column(desktop_->grdSeznam(), "Mesic");
    const QStringList numbers = column(desktop_->grdSeznam(), "tns_evidencni_cislo");
    const QStringList kinds = column(desktop_->grdSeznam(), "druh");
    for (int i = 0; i < months.size(); ++i)
        shown << months[i] + QLatin1Char('|') + numbers.value(i) + QLatin1Char('|') + kinds.value(i);
    EXPECT_GT(table.size(), 3);
    EXPECT_EQ(shown, table);
    EXPECT_EQ(desktop_->grdSeznam()->view()->model()->rowCount(), table.size());
    EXPECT_EQ(desktop_->grdSeznam()->view()->model()->index(0, 0).data().toString(), months.value(0));
    EXPECT_EQ(column(desktop_->DataGrid1(), "prijmeni").join(' ').toStdString(), "Dvořák Novák");

    activateDesktop();
    EXPECT_EQ(desktop_->grdSeznam()->view()->model()->rowCount(), 0);
    EXPECT_EQ(desktop_->grdSeznam()->pagedRows(), nullptr);
}

// Scrolling through the whole list keeps only the blocks on screen and near it.
TEST_P(DesktopDueList, ScrollingThroughThousandsOfRowsHoldsOnlyAFewBlocks)
{
    addLongRegister();
    makeDesktop();
    refresh();
    ASSERT_NE(blocks(), nullptr) << "the grid holds the whole list";
    const int rows = blocks()->rowCount();
    ASSERT_GT(rows, 3000);
    QList<qint64> expected = ids(QStringLiteral("SELECT id FROM revizeneprovedene ORDER BY id"));
    ASSERT_EQ(expected.size(), rows);

    QTableView* view = desktop_->grdSeznam()->view();
    QScrollBar* bar = view->verticalScrollBar();
    const int bound = 6 * blocks()->blockSize();
    int most = 0;
    const auto look = [&](int position) {
        bar->setValue(position);
        view->viewport()->grab();   // paints the rows in view
        const int top = view->rowAt(0);
        ASSERT_GE(top, 0);
        EXPECT_EQ(blocks()->value(top, QStringLiteral("id")).toLongLong(), expected.value(top)) << top;
        most = std::max(most, blocks()->rowsHeld());
    };
    for (int position = 0; position <= bar->maximum(); position += bar->pageStep())
        look(position);
    look(bar->maximum());
    for (int position = bar->maximum(); position >= 0; position -= 3 * bar->pageStep())
        look(position);
    look(bar->maximum() / 3);
    emit view->horizontalHeader()->sectionClicked(4);
    expected = ids(QStringLiteral("SELECT id FROM revizeneprovedene ORDER BY provozovatel_nazev, id"));
    look(bar->maximum() / 2);
    if (const QString shots = qEnvironmentVariable("REVIZE_SCREENSHOTS"); !shots.isEmpty())
        main_->grab().save(shots + QStringLiteral("/desktop_due_list_sorted_middle.png"));
    EXPECT_GT(most, 0);
    EXPECT_LE(most, bound) << "of " << rows << " rows";
    EXPECT_LE(blocks()->rowsHeld(), bound);
}

struct OrderCase {
    int column;
    const char* order;   // the whole list's order by that column
};

// Every header's order, read in blocks, is the order of the whole list: ties by id, a Null
// text as the empty text and a Null date first.
TEST_P(DesktopDueList, HeaderSortReadInBlocksMatchesTheWholeListsOrder)
{
    addLongRegister();
    makeDesktop();
    refresh();
    ASSERT_NE(blocks(), nullptr);
    QSqlQuery q(tdb_->db());
    for (const char* change : {"UPDATE revizeneprovedene SET tns_vyr_cislo = NULL WHERE id % 3 = 0",
                               "UPDATE revizeneprovedene SET nazev_tns = NULL WHERE id % 5 = 0",
                               "UPDATE revizeneprovedene SET tns_evidencni_cislo = '' WHERE id % 11 = 0",
                               "UPDATE revizeneprovedene SET pristi_revize = NULL WHERE id % 7 = 0"})
        ASSERT_TRUE(q.exec(QString::fromLatin1(change))) << q.lastError().text().toStdString();
    blocks()->setBlockSize(37);

    const OrderCase cases[] = {
        {0, "CASE WHEN pristi_revize IS NULL THEN 0 ELSE 1 END, pristi_revize"},
        {1, "COALESCE(tns_evidencni_cislo, '')"},
        {2, "COALESCE(nazev_tns, '')"},
        {3, "COALESCE(tns_vyr_cislo, '')"},
        {4, "COALESCE(provozovatel_nazev, '')"},
        {5, "COALESCE(strediska_nazev, '')"},
        {6, "COALESCE(druh, '')"},
    };
    for (const OrderCase& c : cases) {
        emit desktop_->grdSeznam()->view()->horizontalHeader()->sectionClicked(c.column);
        const QList<qint64> expected =
            ids(QStringLiteral("SELECT id FROM revizeneprovedene ORDER BY %1, id").arg(QLatin1String(c.order)));
        ASSERT_GT(expected.size(), 3000);
        EXPECT_EQ(idsShown(), expected) << "column " << c.column;
        EXPECT_LE(blocks()->rowsHeld(), 6 * 37);
        EXPECT_EQ(desktop_->grdSeznam()->Caption(),
                  QStringLiteral("Řazeno podle sloupce ") + desktop_->grdSeznam()->column(c.column).caption);
    }
}

// The embedded engine orders texts as the shared list does (Czech, letter case aside), the
// server as its database's collation does.
TEST_P(DesktopDueList, HeaderSortOrdersTextsAsTheEngineCollates)
{
    using namespace registerfixture;
    QSqlDatabase db = tdb_->db();
    for (const char* name : {"Hala", "Čistírna", "Chemie", "cukrovar", "Dukla"}) {
        const qint32 centre = addCentre(db, addOperator(db, QString::fromUtf8(name)), QStringLiteral("Dílna"));
        const qint32 vessel = addVessel(db, centre, QStringLiteral("E-9"), QStringLiteral("Nádoba"), QStringLiteral("V9"));
        addSpace(db, vessel, QStringLiteral("plášť"),
                 SpaceDates{QDate(2002, 12, 10), 1, nullDate(), nullInt(), nullDate(), nullInt(), nullDate(), nullInt()});
    }
    makeDesktop();
    refresh();
    ASSERT_NE(blocks(), nullptr);
    emit desktop_->grdSeznam()->view()->horizontalHeader()->sectionClicked(4);
    QStringList shown = column(desktop_->grdSeznam(), "provozovatel_nazev");
    shown.removeDuplicates();
    QStringList expected;
    if (engine() == schema::Engine::SQLite) {
        expected = QStringList{"cukrovar", "Čistírna", "Dukla", "Hala", "Chemie", "Teplárna"};
    } else {
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec(QStringLiteral("SELECT DISTINCT provozovatel_nazev FROM revizeneprovedene ORDER BY 1")));
        while (q.next())
            expected << q.value(0).toString();
    }
    EXPECT_EQ(shown.join(QStringLiteral(", ")).toStdString(), expected.join(QStringLiteral(", ")).toStdString());
}

// A read left open would hold back another workstation's rebuild (PostgreSQL) or the log's
// checkpoint (SQLite). The probe is shown to see an open read first.
TEST_P(DesktopDueList, NoReadStaysOpenBetweenBlocks)
{
    addLongRegister();
    makeDesktop();
    refresh();
    ASSERT_NE(blocks(), nullptr);
    QSqlDatabase other = tdb_->openAnotherConnection();
    const bool server = engine() == schema::Engine::PostgreSQL;
    if (!server)
        QSqlQuery(other).exec(QStringLiteral("PRAGMA busy_timeout = 0"));   // a held read answers at once
    // True when the other connection can take the whole list for itself at once.
    const auto otherWorkstationGoesOn = [&] {
        QSqlQuery o(other);
        if (server) {
            other.transaction();
            const bool locked = o.exec(QStringLiteral("LOCK TABLE revizeneprovedene IN ACCESS EXCLUSIVE MODE NOWAIT"));
            other.rollback();
            QSqlQuery idle(other);
            idle.exec(QStringLiteral("SELECT COUNT(*) FROM pg_stat_activity WHERE datname = current_database() "
                                     "AND state LIKE 'idle in transaction%' AND pid <> pg_backend_pid()"));
            return locked && idle.next() && idle.value(0).toInt() == 0;
        }
        const bool wrote = o.exec(QStringLiteral("UPDATE revizeneprovedene SET druh = druh WHERE id = 1"));
        return wrote && o.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)")) && o.next() && o.value(0).toInt() == 0;
    };
    {
        QSqlDatabase mine = DE1().connection();
        if (server)
            mine.transaction();
        QSqlQuery open(mine);
        ASSERT_TRUE(open.exec(QStringLiteral("SELECT id FROM revizeneprovedene")) && open.next());
        EXPECT_FALSE(otherWorkstationGoesOn()) << "the probe does not see an open read";
        open.finish();
        if (server)
            mine.rollback();
    }

    QTableView* view = desktop_->grdSeznam()->view();
    view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum() / 2);
    view->viewport()->grab();
    EXPECT_GT(blocks()->rowsHeld(), 0);
    EXPECT_TRUE(otherWorkstationGoesOn());
    emit view->horizontalHeader()->sectionClicked(4);
    view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum() / 3);
    view->viewport()->grab();
    EXPECT_TRUE(otherWorkstationGoesOn());
    EXPECT_EQ(blocks()->rowCount(), int(scalarOf(tdb_->db(), QStringLiteral("SELECT COUNT(*) FROM revizeneprovedene")).toInt()));
}

INSTANTIATE_TEST_SUITE_P(Engines, DesktopDueList, bothEngines(), engineTestName);

}  // namespace
