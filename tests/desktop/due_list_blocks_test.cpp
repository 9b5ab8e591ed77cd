#include "DesktopFixture.h"
#include "database/engine/PostgresHandle.h"
#include "database/engine/SqliteStatement.h"
#include "planning/DueListBlocks.h"
#include "planning/DueListRebuild.h"
#include "support/GridPoints.h"

#include <QHeaderView>
#include <QScrollBar>
#include <QSqlError>
#include <QTableView>
#include <QTest>
#include <QWheelEvent>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <libpq-fe.h>
#include <sqlite3.h>
#include <string>
#include <vector>

namespace {

using registerfixture::SpaceDates;

// The desktop's due list; the register can grow to a due list of thousands of rows.
class DueListDesktop : public DesktopFixture {
protected:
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

    // The desktop over the long register with its due list refreshed, read in blocks.
    void showLongList()
    {
        addLongRegister();
        makeDesktop();
        refresh();
        ASSERT_NE(blocks(), nullptr) << "the grid holds the whole list";
    }

    data::PagedRowsModel* blocks() const { return desktop_->grdSeznam()->pagedRows(); }

    // The rows the due list highlights.
    QList<int> highlighted() const
    {
        QList<int> rows;
        for (const QModelIndex& index : desktop_->grdSeznam()->view()->selectionModel()->selectedRows())
            rows << index.row();
        return rows;
    }

    // The id of the operator of that name.
    qint32 operatorNamed(const QString& name) const
    {
        return scalarOf(tdb_->db(), QStringLiteral("SELECT id FROM provozovatel WHERE nazev = ?"), {name}).toInt();
    }

    // The due list of the next thirty days, of one operator or (0) of all.
    static planning::RebuildRequest dueInAMonth(qint32 operatorId)
    {
        planning::RebuildRequest request;
        request.horizon = appclock::today().addDays(30);
        request.provozovatel = operatorId;
        return request;
    }

    // Paints the rows in view, reading their blocks, and lays the view out anew after the reading
    // again that the painting queued, as the event loop would.
    void settle() const
    {
        QTableView* view = desktop_->grdSeznam()->view();
        view->viewport()->grab();
        QCoreApplication::sendPostedEvents();
        view->doItemsLayout();
        view->viewport()->grab();
    }

    // Clicks a row's second cell, scrolled into the middle of the view first.
    void clickRow(int row) const
    {
        data::DataGrid* grid = desktop_->grdSeznam();
        grid->view()->scrollTo(blocks()->index(row, 1), QAbstractItemView::PositionAtCenter);
        grid->view()->viewport()->grab();
        QTest::mouseClick(grid->view()->viewport(), Qt::LeftButton, {}, gridpoints::cell(grid, row, 1));
    }

    // Where the rows in view differ from the list expected (its ids in the order shown); empty
    // when every row in view shows its id.
    std::string rowsInViewUnlike(const QList<qint64>& expected) const
    {
        QTableView* view = desktop_->grdSeznam()->view();
        const int top = view->rowAt(0);
        if (top < 0)
            return "no row in view";
        const int bottom = view->rowAt(view->viewport()->height() - 1);
        for (int row = top; row <= (bottom < 0 ? blocks()->rowCount() - 1 : bottom); ++row) {
            const qint64 shown = blocks()->value(row, QStringLiteral("id")).toLongLong();
            if (shown != expected.value(row))
                return QStringLiteral("row %1 shows %2, not %3").arg(row).arg(shown).arg(expected.value(row)).toStdString();
        }
        return {};
    }

    // Through the program's connection, which collates texts as the program does.
    QList<qint64> ids(const QString& sql)
    {
        QList<qint64> result;
        QSqlQuery q(DE1().connection());
        EXPECT_TRUE(q.exec(sql)) << q.lastError().text().toStdString();
        while (q.next())
            result << q.value(0).toLongLong();
        return result;
    }

    // The ids the grid shows, read out of order: from the middle down to the end, then back up
    // to the first row, so blocks are read going down, going up and at a jump.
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

// The desktop on either engine.
class DesktopDueList : public DueListDesktop, public testing::WithParamInterface<schema::Engine> {
protected:
    schema::Engine engine() const override { return GetParam(); }
};

// The refresh reads no whole due list into memory: the grid counts the rows and reads those it
// shows, in the table's order.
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
    ASSERT_NO_FATAL_FAILURE(showLongList());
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
    const char* order;   // the whole list's order by that column, texts in the engine's collation
};

// Every header's order, read in blocks, is the order of the whole list: Czech texts in the
// engine's collation (letter case aside on the embedded engine), ties by id, a Null text as the
// empty text and a Null date first; also over ids with gaps, sorted and by id.
TEST_P(DesktopDueList, HeaderSortReadInBlocksMatchesTheWholeListsOrder)
{
    ASSERT_NO_FATAL_FAILURE(showLongList());
    QSqlQuery q(tdb_->db());
    for (const char* change :
         {"UPDATE revizeneprovedene SET tns_vyr_cislo = NULL WHERE id % 3 = 0",
          "UPDATE revizeneprovedene SET nazev_tns = NULL WHERE id % 5 = 0",
          "UPDATE revizeneprovedene SET tns_evidencni_cislo = '' WHERE id % 11 = 0",
          "UPDATE revizeneprovedene SET pristi_revize = NULL WHERE id % 7 = 0",
          "UPDATE revizeneprovedene SET provozovatel_nazev = CASE id % 7 WHEN 0 THEN 'čistírna' WHEN 1 THEN 'Cukrovar' "
          "WHEN 2 THEN 'Chemie' WHEN 3 THEN 'hala' WHEN 4 THEN 'Hala' WHEN 5 THEN 'Čistírna' ELSE 'Dukla' END",
          "UPDATE revizeneprovedene SET strediska_nazev = CASE id % 4 WHEN 0 THEN 'dílna' WHEN 1 THEN 'Dílna' "
          "WHEN 2 THEN 'Dilna' ELSE 'Šachta' END",
          "UPDATE revizeneprovedene SET druh = lower(druh) WHERE id % 4 = 0",
          "DELETE FROM revizeneprovedene WHERE id % 13 = 0"})
        ASSERT_TRUE(q.exec(QString::fromUtf8(change))) << q.lastError().text().toStdString();
    blocks()->setBlockSize(37);

    const bool embedded = engine() == schema::Engine::SQLite;
    const auto text = [&](const char* field) {
        return QStringLiteral("COALESCE(%1, '')%2")
            .arg(QLatin1String(field), embedded ? QStringLiteral(" COLLATE revize_text") : QString());
    };
    const OrderCase cases[] = {
        {0, "CASE WHEN pristi_revize IS NULL THEN 0 ELSE 1 END, pristi_revize"},
        {1, "tns_evidencni_cislo"},
        {2, "nazev_tns"},
        {3, "tns_vyr_cislo"},
        {4, "provozovatel_nazev"},
        {5, "strediska_nazev"},
        {6, "druh"},
    };
    for (const OrderCase& c : cases) {
        emit desktop_->grdSeznam()->view()->horizontalHeader()->sectionClicked(c.column);
        const QString order = c.column == 0 ? QString::fromLatin1(c.order) : text(c.order);
        const QList<qint64> expected = ids(QStringLiteral("SELECT id FROM revizeneprovedene ORDER BY %1, id").arg(order));
        ASSERT_GT(expected.size(), 2500);
        EXPECT_EQ(idsShown(), expected) << "column " << c.column;
        EXPECT_LE(blocks()->rowsHeld(), 6 * 37);
        EXPECT_EQ(desktop_->grdSeznam()->Caption(),
                  QStringLiteral("Řazeno podle sloupce ") + desktop_->grdSeznam()->column(c.column).caption);
    }
    blocks()->setOrder(QString());
    EXPECT_EQ(idsShown(), ids(QStringLiteral("SELECT id FROM revizeneprovedene ORDER BY id")));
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

// True when the program's own connection has no statement under way and no transaction open.
bool programHoldsNothingOpen()
{
    const QSqlDatabase mine = DE1().connection();
    if (sqlite3* handle = dbengine::sqliteHandle(mine)) {
        for (sqlite3_stmt* stmt = sqlite3_next_stmt(handle, nullptr); stmt; stmt = sqlite3_next_stmt(handle, stmt))
            if (sqlite3_stmt_busy(stmt))
                return false;
        return sqlite3_get_autocommit(handle) != 0;
    }
    PGconn* conn = dbengine::postgresHandle(mine);
    return conn && PQtransactionStatus(conn) == PQTRANS_IDLE;
}

// A read left open would hold back another workstation's rebuild (PostgreSQL) or the log's
// checkpoint (SQLite). Both probes, the program's own connection and another workstation's,
// are shown to see an open read first.
TEST_P(DesktopDueList, NoReadStaysOpenBetweenBlocks)
{
    ASSERT_NO_FATAL_FAILURE(showLongList());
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
    const auto nothingOpen = [&] { return programHoldsNothingOpen() && otherWorkstationGoesOn(); };
    {
        QSqlDatabase mine = DE1().connection();
        if (server)
            mine.transaction();
        QSqlQuery open(mine);
        open.setForwardOnly(true);
        ASSERT_TRUE(open.exec(QStringLiteral("SELECT id FROM revizeneprovedene")) && open.next());
        EXPECT_FALSE(programHoldsNothingOpen()) << "the program's connection does not show an open read";
        EXPECT_FALSE(otherWorkstationGoesOn()) << "another workstation does not see an open read";
        open.finish();
        if (server)
            mine.rollback();
    }
    ASSERT_TRUE(nothingOpen());

    QTableView* view = desktop_->grdSeznam()->view();
    const auto jumpTo = [&](int position) {
        view->verticalScrollBar()->setValue(position);
        view->viewport()->grab();
    };
    jumpTo(view->verticalScrollBar()->maximum() / 2);
    EXPECT_GT(blocks()->rowsHeld(), 0);
    EXPECT_TRUE(nothingOpen()) << "after a jump";
    emit view->horizontalHeader()->sectionClicked(4);
    EXPECT_TRUE(nothingOpen()) << "after a sort";
    jumpTo(view->verticalScrollBar()->maximum() / 3);
    EXPECT_TRUE(nothingOpen()) << "after a jump in the sorted list";
    jumpTo(view->verticalScrollBar()->maximum());
    EXPECT_TRUE(nothingOpen()) << "after a jump to the end";
    EXPECT_EQ(blocks()->rowCount(), int(scalarOf(tdb_->db(), QStringLiteral("SELECT COUNT(*) FROM revizeneprovedene")).toInt()));
}

// The work of the program's connection as it reads rows, counted from the clear on.
class ReadWork {
public:
    virtual ~ReadWork() = default;
    virtual qint64 taken() = 0;
    virtual void clear() = 0;
};

// The virtual-machine steps of the statements the embedded connection finishes.
class StatementSteps : public ReadWork {
public:
    explicit StatementSteps(sqlite3* handle) : handle_(handle)
    {
        sqlite3_trace_v2(handle_, SQLITE_TRACE_PROFILE, &StatementSteps::finished, this);
    }
    ~StatementSteps() override { sqlite3_trace_v2(handle_, 0, nullptr, nullptr); }
    StatementSteps(const StatementSteps&) = delete;
    StatementSteps& operator=(const StatementSteps&) = delete;

    qint64 taken() override { return steps_; }
    void clear() override { steps_ = 0; }

private:
    static int finished(unsigned, void* self, void* stmt, void*)
    {
        static_cast<StatementSteps*>(self)->steps_ += sqlite3_stmt_status(static_cast<sqlite3_stmt*>(stmt),
                                                                          SQLITE_STMTSTATUS_VM_STEP, 1);
        return 0;
    }

    sqlite3* handle_;
    qint64 steps_ = 0;
};

// The rows the server sends to the connection, read from the client library's trace of the
// messages it exchanges.
class RowsSent : public ReadWork {
public:
    explicit RowsSent(PGconn* conn) : conn_(conn), trace_(open_memstream(&text_, &size_))
    {
        PQtrace(conn_, trace_);
        PQsetTraceFlags(conn_, PQTRACE_SUPPRESS_TIMESTAMPS);
    }
    ~RowsSent() override
    {
        PQuntrace(conn_);
        std::fclose(trace_);
        std::free(text_);
    }
    RowsSent(const RowsSent&) = delete;
    RowsSent& operator=(const RowsSent&) = delete;

    qint64 taken() override
    {
        std::fflush(trace_);
        return QByteArray::fromRawData(text_ + from_, qsizetype(size_ - from_)).count("\tDataRow\t");
    }
    void clear() override
    {
        std::fflush(trace_);
        from_ = size_;
    }

private:
    PGconn* conn_;
    char* text_ = nullptr;
    size_t size_ = 0;
    size_t from_ = 0;
    FILE* trace_;
};

std::unique_ptr<ReadWork> readWork(const QSqlDatabase& db)
{
    if (sqlite3* handle = dbengine::sqliteHandle(db))
        return std::make_unique<StatementSteps>(handle);
    return std::make_unique<RowsSent>(dbengine::postgresHandle(db));
}

// A jump reads the rows it shows, sorted or not: a block of a sorted list neither sorts the whole
// table through the Czech collation (the embedded engine) nor reads the sorted ids again (the
// server), and a jump by position steps over no row before it. The server's plans show in
// revize-bench-desktop.
TEST_P(DesktopDueList, AJumpReadsOnlyTheRowsItShows)
{
    ASSERT_NO_FATAL_FAILURE(showLongList());
    blocks()->setBlockSize(20);
    const int rows = blocks()->rowCount();
    ASSERT_GT(rows, 3000);
    QTableView* view = desktop_->grdSeznam()->view();
    view->setFocus();
    const std::unique_ptr<ReadWork> work = readWork(DE1().connection());
    struct Jump {
        const char* name;
        std::function<void()> go;
    };
    const Jump jumps[] = {
        {"scroll bar to the middle", [&] { view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum() / 2); }},
        {"Ctrl+End", [&] { QTest::keyClick(view, Qt::Key_End, Qt::ControlModifier); }},
        {"Ctrl+Home", [&] { QTest::keyClick(view, Qt::Key_Home, Qt::ControlModifier); }},
        {"scroll bar near the end", [&] { view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum() - 50); }},
    };
    qint64 total = 0;
    for (const int column : {-1, 4, 0}) {
        if (column >= 0)
            emit view->horizontalHeader()->sectionClicked(column);
        for (const Jump& jump : jumps) {
            work->clear();
            jump.go();
            view->viewport()->grab();
            EXPECT_LT(work->taken(), rows / 2) << jump.name << ", sorted by column " << column;
            total += work->taken();
        }
    }
    EXPECT_GT(total, 0) << "no read was counted";
}

// Reads through another reader and notes the mouse pointer while it reads the list's order.
class PointerWatchingReader : public data::BlockReader {
public:
    explicit PointerWatchingReader(std::shared_ptr<data::BlockReader> reader) : reader_(std::move(reader)) {}

    QStringList columns() const override { return reader_->columns(); }
    data::CountedRows count() override
    {
        const QCursor* cursor = QApplication::overrideCursor();
        pointers << (cursor ? cursor->shape() : Qt::ArrowCursor);
        return reader_->count();
    }
    data::RowsRead rowsAt(int position, int limit) override { return reader_->rowsAt(position, limit); }
    data::CountedRows currentList() override { return reader_->currentList(); }
    void setOrder(const QString& field) override { reader_->setOrder(field); }

    QList<Qt::CursorShape> pointers;

private:
    std::shared_ptr<data::BlockReader> reader_;
};

// A sort of a long list takes a while: the hourglass shows meanwhile and goes afterwards, for
// the desktop's heading and for the sort that the overdue window's heading calls.
TEST_P(DesktopDueList, HeaderSortShowsTheHourglass)
{
    std::shared_ptr<PointerWatchingReader> watching;
    frmPlocha::setDueListReader([&] {
        watching = std::make_shared<PointerWatchingReader>(
            std::make_shared<planning::DueListBlocks>(catalogue::DataEnvironment::connectionName()));
        return watching;
    });
    makeDesktop();
    refresh();
    ASSERT_NE(watching, nullptr);
    watching->pointers.clear();
    emit desktop_->grdSeznam()->view()->horizontalHeader()->sectionClicked(4);
    frmPlocha::sortDueList(*desktop_->grdSeznam(), 0);
    EXPECT_EQ(watching->pointers, (QList<Qt::CursorShape>{Qt::WaitCursor, Qt::WaitCursor}));
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// Ctrl+End and Ctrl+Home move the highlight with the focus frame, away from the row where the keys
// started.
TEST_P(DesktopDueList, CtrlEndAndCtrlHomeTakeTheHighlightAlong)
{
    ASSERT_NO_FATAL_FAILURE(showLongList());
    const int last = blocks()->rowCount() - 1;
    QTableView* view = desktop_->grdSeznam()->view();
    view->setFocus();
    QTest::keyClick(view, Qt::Key_Down);
    QTest::keyClick(view, Qt::Key_PageDown);
    const int start = view->currentIndex().row();
    ASSERT_GT(start, 1);
    EXPECT_EQ(highlighted(), QList<int>{start});
    QTest::keyClick(view, Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(view->currentIndex().row(), last);
    EXPECT_EQ(highlighted(), QList<int>{last});
    QTest::keyClick(view, Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(view->currentIndex().row(), 0);
    EXPECT_EQ(highlighted(), QList<int>{0});
    if (const QString shots = qEnvironmentVariable("REVIZE_SCREENSHOTS"); !shots.isEmpty())
        main_->grab().save(shots + QStringLiteral("/desktop_due_list_ctrl_home.png"));
    QTest::keyClick(view, Qt::Key_PageDown);
    EXPECT_EQ(highlighted(), QList<int>{view->currentIndex().row()});
}

// Ctrl+End keeps the view's left edge and the top row whole: it does not move a few pixels to the
// last column nor cut the top row in half.
TEST_P(DesktopDueList, CtrlEndKeepsTheLeftEdgeAndTheTopRowWhole)
{
    ASSERT_NO_FATAL_FAILURE(showLongList());
    QTableView* view = desktop_->grdSeznam()->view();
    ASSERT_GT(view->horizontalScrollBar()->maximum(), 0) << "the columns fit: nothing to scroll sideways";
    view->setFocus();
    const int left = view->horizontalScrollBar()->value();
    const int last = blocks()->rowCount() - 1;
    QTest::keyClick(view, Qt::Key_End, Qt::ControlModifier);
    if (const QString shots = qEnvironmentVariable("REVIZE_SCREENSHOTS"); !shots.isEmpty())
        main_->grab().save(shots + QStringLiteral("/desktop_due_list_ctrl_end.png"));
    ASSERT_EQ(view->currentIndex().row(), last);
    EXPECT_EQ(view->horizontalScrollBar()->value(), left);
    EXPECT_EQ(view->columnViewportPosition(0), 0);
    EXPECT_EQ(view->rowViewportPosition(view->rowAt(0)), 0) << "the top row is cut";
    const QRect lastRow = view->visualRect(blocks()->index(last, 0));
    EXPECT_GE(lastRow.top(), 0);
    EXPECT_LE(lastRow.bottom(), view->viewport()->height() - 1) << "the last row is cut";
    QTest::keyClick(view, Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(view->currentIndex().row(), 0);
    EXPECT_EQ(view->horizontalScrollBar()->value(), left);
    EXPECT_EQ(view->rowViewportPosition(0), 0);
}

// A sort leaves no current row: Ctrl+End goes to the last row all the same, not to the first,
// and Ctrl+Home to the first.
TEST_P(DesktopDueList, CtrlEndRightAfterASortGoesToTheLastRow)
{
    ASSERT_NO_FATAL_FAILURE(showLongList());
    QTableView* view = desktop_->grdSeznam()->view();
    view->setFocus();
    for (const int column : {4, 0, 2}) {
        emit view->horizontalHeader()->sectionClicked(column);
        const int last = blocks()->rowCount() - 1;
        QTest::keyClick(view, Qt::Key_End, Qt::ControlModifier);
        view->viewport()->grab();
        EXPECT_EQ(view->currentIndex().row(), last) << "sorted by column " << column;
        EXPECT_EQ(view->currentIndex().column(), 0) << "sorted by column " << column;
        EXPECT_EQ(view->selectionModel()->selectedRows().size(), 1) << "sorted by column " << column;
        const QRect shown = view->visualRect(view->currentIndex());
        EXPECT_TRUE(shown.top() >= 0 && shown.bottom() < view->viewport()->height()) << "sorted by column " << column;
        emit view->horizontalHeader()->sectionClicked(column);
        QTest::keyClick(view, Qt::Key_Home, Qt::ControlModifier);
        EXPECT_EQ(view->currentIndex().row(), 0) << "sorted by column " << column;
    }
}

// Another program deletes rows in the middle of the list, leaving its first and last rows and
// its number: the user's next step counts the list again and shows what the table holds.
TEST_P(DesktopDueList, RowsDeletedInTheMiddleElsewhereShowAtTheNextStep)
{
    ASSERT_NO_FATAL_FAILURE(showLongList());
    QTableView* view = desktop_->grdSeznam()->view();
    view->setFocus();
    view->viewport()->grab();
    const int shown = blocks()->rowCount();
    QSqlDatabase other = tdb_->openAnotherConnection();
    QSqlQuery q(other);
    ASSERT_TRUE(q.exec(QStringLiteral("DELETE FROM revizeneprovedene WHERE id BETWEEN 1000 AND 1170")));
    const QList<qint64> expected = ids(QStringLiteral("SELECT id FROM revizeneprovedene ORDER BY id"));
    ASSERT_EQ(expected.size(), shown - 171);

    QTest::keyClick(view, Qt::Key_Down);
    view->viewport()->grab();
    EXPECT_EQ(blocks()->rowCount(), expected.size());
    EXPECT_EQ(view->currentIndex().row(), 1);
    EXPECT_EQ(idsShown(), expected);
}

// Another workstation writes the list anew with as many rows and the same ids, the operators'
// names changed: only the list's number tells the change, and the user's next step shows the new
// rows. Told by the number of rows alone, the blocks held go on showing the old names.
TEST_P(DesktopDueList, AListWrittenAnewWithAsManyRowsShowsAtTheNextStep)
{
    ASSERT_NO_FATAL_FAILURE(showLongList());
    QTableView* view = desktop_->grdSeznam()->view();
    QSqlDatabase other = tdb_->openAnotherConnection();
    const int rows = planning::rebuildDueList(other, dueInAMonth(0));
    ASSERT_GT(rows, 1000);
    clickRow(3);   // the list read again
    ASSERT_EQ(blocks()->rowCount(), rows);
    const auto namesInViewUnlikeTable = [&]() -> std::string {
        QStringList table;
        QSqlQuery q(other);
        EXPECT_TRUE(q.exec(QStringLiteral("SELECT provozovatel_nazev FROM revizeneprovedene ORDER BY id")));
        while (q.next())
            table << q.value(0).toString();
        const int top = view->rowAt(0);
        const int bottom = view->rowAt(view->viewport()->height() - 1);
        if (top < 0 || bottom < top)
            return "no rows in view";
        for (int row = top; row <= bottom; ++row) {
            const QString shown = blocks()->value(row, QStringLiteral("provozovatel_nazev")).toString();
            if (shown != table.value(row))
                return QStringLiteral("row %1 shows %2, not %3").arg(row).arg(shown, table.value(row)).toStdString();
        }
        return {};
    };

    const char* const steps[] = {"Down", "a click"};
    for (const char* step : steps) {
        QSqlQuery rename(other);
        ASSERT_TRUE(rename.exec(QStringLiteral("UPDATE provozovatel SET nazev = nazev || ' (%1)'").arg(QLatin1String(step))));
        ASSERT_EQ(planning::rebuildDueList(other, dueInAMonth(0)), rows);
        if (step == steps[0])
            QTest::keyClick(view, Qt::Key_Down);
        else
            clickRow(6);
        view->viewport()->grab();
        EXPECT_EQ(blocks()->rowCount(), rows) << step;
        EXPECT_EQ(namesInViewUnlikeTable(), "") << step;
    }
}

// Another workstation turns a short list, which the grid shows without scroll bars, into a long
// one: Ctrl+End shows the last row whole, above the horizontal scroll bar that comes with the
// vertical one, not half under it.
TEST_P(DesktopDueList, CtrlEndShowsTheLastRowWholeAboveTheScrollBarsThatAppear)
{
    ASSERT_NO_FATAL_FAILURE(showLongList());
    const qint32 teplarna = operatorNamed(QStringLiteral("Teplárna"));
    ASSERT_GT(teplarna, 0);
    QSqlDatabase other = tdb_->openAnotherConnection();
    ASSERT_EQ(planning::rebuildDueList(other, dueInAMonth(teplarna)), 3);
    QTableView* view = desktop_->grdSeznam()->view();
    view->setFocus();
    QTest::keyClick(view, Qt::Key_Up);   // the short list read again
    QApplication::processEvents();       // the scroll bars shown or hidden
    ASSERT_EQ(blocks()->rowCount(), 3);
    ASSERT_FALSE(view->verticalScrollBar()->isVisible());
    ASSERT_FALSE(view->horizontalScrollBar()->isVisible()) << "the short list does not fit";

    ASSERT_GT(planning::rebuildDueList(other, dueInAMonth(0)), 1000);
    QTest::keyClick(view, Qt::Key_End, Qt::ControlModifier);
    QApplication::processEvents();
    view->viewport()->grab();
    if (const QString shots = qEnvironmentVariable("REVIZE_SCREENSHOTS"); !shots.isEmpty())
        main_->grab().save(shots + QStringLiteral("/desktop_due_list_grown_ctrl_end.png"));
    ASSERT_TRUE(view->verticalScrollBar()->isVisible());
    ASSERT_TRUE(view->horizontalScrollBar()->isVisible()) << "the long list's columns fit beside the scroll bar";
    const int last = blocks()->rowCount() - 1;
    ASSERT_EQ(view->currentIndex().row(), last);
    const QRect lastRow = view->visualRect(blocks()->index(last, 0));
    EXPECT_GE(lastRow.top(), 0);
    EXPECT_LE(lastRow.bottom(), view->viewport()->height() - 1) << "the last row is cut";
    EXPECT_EQ(view->rowViewportPosition(view->rowAt(0)), 0) << "the top row is cut";
}

struct RebuildElsewhere {
    const char* name;
    bool oneOperator;   // the other workstation's list is shorter
    int sortColumn;     // -1: by id
    const char* order;
};

// Another workstation rebuilds the shared list under an open one: the ids this list read are gone,
// and the blocks it reads afterwards show the new rows, not blank ones until a refresh.
TEST_P(DesktopDueList, ARebuildElsewhereShowsTheNewRowsInsteadOfBlankOnes)
{
    addLongRegister();
    makeDesktop();
    const qint32 operatorC = operatorNamed(QStringLiteral("Provozovatel C"));
    ASSERT_GT(operatorC, 0);
    QSqlDatabase other = tdb_->openAnotherConnection();
    QTableView* view = desktop_->grdSeznam()->view();
    QScrollBar* bar = view->verticalScrollBar();
    const RebuildElsewhere cases[] = {
        {"the same list anew", false, -1, "id"},
        {"a shorter list, sorted by month", true, 0, "pristi_revize, id"},
    };
    for (const RebuildElsewhere& c : cases) {
        refresh();
        ASSERT_NE(blocks(), nullptr);
        blocks()->setBlockSize(20);
        if (c.sortColumn >= 0)
            emit view->horizontalHeader()->sectionClicked(c.sortColumn);
        view->viewport()->grab();

        ASSERT_GT(planning::rebuildDueList(other, dueInAMonth(c.oneOperator ? operatorC : 0)), 1000);
        const QList<qint64> expected = ids(QStringLiteral("SELECT id FROM revizeneprovedene ORDER BY %1").arg(QLatin1String(c.order)));

        bar->setValue(bar->maximum() / 2);
        settle();
        EXPECT_EQ(blocks()->rowCount(), expected.size()) << c.name;
        ASSERT_EQ(rowsInViewUnlike(expected), "") << c.name;
    }
}

struct KeysCase {
    const char* name;
    bool shorter;
    bool endRead;   // the end read and the current row in the middle; else nothing held, the current row near the top
};

// Another workstation rebuilds the list with new ids under an open one where a row is current:
// the list is read again with the current row kept at its place, so the keys go on from there,
// and one Ctrl+End reaches the new end. Without the place kept, the list read again has no
// current row or puts it at the end.
TEST_P(DesktopDueList, KeysGoOnFromTheCurrentRowAfterARebuildElsewhere)
{
    ASSERT_NO_FATAL_FAILURE(showLongList());
    const qint32 operatorC = operatorNamed(QStringLiteral("Provozovatel C"));
    ASSERT_GT(operatorC, 0);
    QSqlDatabase other = tdb_->openAnotherConnection();
    QTableView* view = desktop_->grdSeznam()->view();
    const KeysCase cases[] = {
        {"a shorter list", true, false},
        {"a longer list", false, false},
        {"a shorter list, its end read", true, true},
        {"a longer list, its end read", false, true},
    };
    constexpr int kMiddle = 500;   // a row of every list the test writes
    for (const KeysCase& c : cases) {
        const char* list = c.name;
        blocks()->setOrder(QString());   // the list read afresh: nothing of its end is kept
        clickRow(3);
        ASSERT_EQ(view->currentIndex().row(), 3) << list;
        if (c.endRead) {
            QTest::keyClick(view, Qt::Key_End, Qt::ControlModifier);
            settle();
            ASSERT_EQ(view->currentIndex().row(), blocks()->rowCount() - 1) << list;
            clickRow(kMiddle);
            ASSERT_EQ(view->currentIndex().row(), kMiddle) << list;
        }
        const int before = blocks()->rowCount();
        ASSERT_GT(planning::rebuildDueList(other, dueInAMonth(c.shorter ? operatorC : 0)), 1000);
        const QList<qint64> expected = ids(QStringLiteral("SELECT id FROM revizeneprovedene ORDER BY id"));
        ASSERT_TRUE(c.shorter ? expected.size() < before : expected.size() > before) << list;
        ASSERT_GT(expected.size(), kMiddle + 1) << list;
        const int last = int(expected.size()) - 1;

        if (c.endRead) {
            QTest::keyClick(view, Qt::Key_Down);
            settle();
            ASSERT_EQ(blocks()->rowCount(), expected.size()) << list;
            EXPECT_EQ(view->currentIndex().row(), kMiddle + 1) << list << ": Down from the middle";
            EXPECT_EQ(highlighted(), QList<int>{kMiddle + 1}) << list;
            EXPECT_EQ(blocks()->value(kMiddle + 1, QStringLiteral("id")).toLongLong(), expected.value(kMiddle + 1))
                << list;
        }

        QTest::keyClick(view, Qt::Key_End, Qt::ControlModifier);
        settle();
        ASSERT_EQ(blocks()->rowCount(), expected.size()) << list;
        EXPECT_EQ(view->currentIndex().row(), last) << list << ": one Ctrl+End";
        EXPECT_EQ(highlighted(), QList<int>{last}) << list;
        EXPECT_EQ(view->currentIndex().column(), 1) << list;
        EXPECT_GE(view->visualRect(view->currentIndex()).top(), 0) << list << ": the last row is out of view";

        QTest::keyClick(view, Qt::Key_Up);
        settle();
        EXPECT_EQ(view->currentIndex().row(), last - 1) << list << ": Up from the end";
        EXPECT_EQ(blocks()->value(view->currentIndex().row(), QStringLiteral("id")).toLongLong(), expected.value(last - 1))
            << list;
        if (const QString shots = qEnvironmentVariable("REVIZE_SCREENSHOTS"); !shots.isEmpty())
            main_->grab().save(shots + QStringLiteral("/desktop_due_list_after_rebuild_%1%2.png")
                                           .arg(c.shorter ? "shorter" : "longer", c.endRead ? "_end_read" : ""));
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, DesktopDueList, bothEngines(), engineTestName);

// What the user does on the due list.
enum class Step { Down, Up, PageDown, PageUp, CtrlEnd, CtrlHome, Wheel, Click, ScrollBar, Refresh };

const char* stepName(Step step)
{
    switch (step) {
    case Step::Down: return "Down";
    case Step::Up: return "Up";
    case Step::PageDown: return "PageDown";
    case Step::PageUp: return "PageUp";
    case Step::CtrlEnd: return "Ctrl+End";
    case Step::CtrlHome: return "Ctrl+Home";
    case Step::Wheel: return "a turn of the wheel";
    case Step::Click: return "a click on a cell";
    case Step::ScrollBar: return "a click on the scroll bar";
    case Step::Refresh: return "\"Revize a obsluhy\"";
    }
    return "";
}

struct ElsewhereCase {
    const char* name;
    bool longRegister;   // else the fixture's register, whose lists fit in the held blocks
    bool startsLonger;   // the list shown first is the longer of the two
    int sortColumn;      // -1: by id
    const char* order;
};

void PrintTo(const ElsewhereCase& c, std::ostream* os)
{
    *os << c.name;
}

// The desktop on either engine, another workstation writing the due list anew before each step.
class DueListRebuiltElsewhere : public DueListDesktop,
                                public testing::WithParamInterface<std::tuple<schema::Engine, ElsewhereCase>> {
protected:
    schema::Engine engine() const override { return std::get<0>(GetParam()); }

    // The longer or the shorter of the two lists the other workstation writes.
    planning::RebuildRequest listRequest(bool longer) const
    {
        planning::RebuildRequest request;
        const bool longRegister = std::get<1>(GetParam()).longRegister;
        request.horizon = appclock::today().addYears(longRegister || !longer ? 5 : 12);
        if (longRegister && !longer)
            request.provozovatel = operatorC_;
        return request;
    }

    void take(Step step)
    {
        data::DataGrid* grid = desktop_->grdSeznam();
        QTableView* view = grid->view();
        switch (step) {
        case Step::Down: QTest::keyClick(view, Qt::Key_Down); break;
        case Step::Up: QTest::keyClick(view, Qt::Key_Up); break;
        case Step::PageDown: QTest::keyClick(view, Qt::Key_PageDown); break;
        case Step::PageUp: QTest::keyClick(view, Qt::Key_PageUp); break;
        case Step::CtrlEnd: QTest::keyClick(view, Qt::Key_End, Qt::ControlModifier); break;
        case Step::CtrlHome: QTest::keyClick(view, Qt::Key_Home, Qt::ControlModifier); break;
        case Step::Wheel: {
            const QPointF at(view->viewport()->width() / 2, view->viewport()->height() / 2);
            QWheelEvent wheel(at, view->viewport()->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                              Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(view->viewport(), &wheel);
            break;
        }
        case Step::Click:
            clicked_ = gridpoints::cell(grid, std::max(view->rowAt(0), 0) + 2, 1);
            QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, clicked_);
            break;
        case Step::ScrollBar: {
            QScrollBar* bar = view->verticalScrollBar();
            ASSERT_TRUE(bar->isVisible()) << "the list fits in the view";
            QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(bar->width() / 2, bar->height() - 2 * bar->width()));
            break;
        }
        case Step::Refresh: refresh(); break;
        }
    }

    qint32 operatorC_ = 0;
    QPoint clicked_;
};

// Another workstation writes the list anew, longer and shorter by turns, before every step of the
// user, the end of the list read before the first: each step shows the list as it is now and
// nothing of the one before, Ctrl+End goes to its last row and the keys go on from the current
// row. Without a reading again at the step, the blocks held show the old list beside empty rows,
// a list that fits in them never changes, and Ctrl+End stops at the old end.
TEST_P(DueListRebuiltElsewhere, EachStepShowsTheListAsItIsNow)
{
    const ElsewhereCase& c = std::get<1>(GetParam());
    if (c.longRegister) {
        addLongRegister();
        operatorC_ = operatorNamed(QStringLiteral("Provozovatel C"));
        ASSERT_GT(operatorC_, 0);
    }
    makeDesktop();
    refresh();
    ASSERT_NE(blocks(), nullptr);
    QSqlDatabase other = tdb_->openAnotherConnection();
    QTableView* view = desktop_->grdSeznam()->view();
    const auto table = [&] {
        return ids(QStringLiteral("SELECT id FROM revizeneprovedene ORDER BY %1").arg(QLatin1String(c.order)));
    };

    ASSERT_GT(planning::rebuildDueList(other, listRequest(c.startsLonger)), 10);
    if (c.sortColumn >= 0)
        emit view->horizontalHeader()->sectionClicked(c.sortColumn);
    else
        blocks()->setOrder(QString());
    ASSERT_EQ(blocks()->rowCount(), table().size());
    clickRow(0);
    ASSERT_EQ(view->currentIndex().row(), 0);
    QTest::keyClick(view, Qt::Key_End, Qt::ControlModifier);
    view->viewport()->grab();
    ASSERT_EQ(view->currentIndex().row(), blocks()->rowCount() - 1);
    const int middle = blocks()->rowCount() / 2;
    clickRow(middle);
    ASSERT_EQ(view->currentIndex().row(), middle);
    if (const QString shots = qEnvironmentVariable("REVIZE_SCREENSHOTS"); !shots.isEmpty())
        main_->grab().save(shots + QStringLiteral("/desktop_due_list_%1_before.png").arg(QLatin1String(c.name)));

    const Step steps[] = {Step::Down,     Step::CtrlEnd, Step::Up,        Step::PageUp,   Step::Wheel,
                          Step::Click,    Step::CtrlEnd, Step::PageDown,  Step::CtrlHome, Step::ScrollBar,
                          Step::Down,     Step::Refresh, Step::Down};
    bool longer = !c.startsLonger;
    for (const Step step : steps) {
        const int before = view->currentIndex().row();
        const bool wasLast = before == blocks()->rowCount() - 1;
        ASSERT_GT(planning::rebuildDueList(other, listRequest(longer)), 10);
        take(step);
        view->doItemsLayout();   // as the event loop lays the view out anew
        view->viewport()->grab();
        const QList<qint64> expected = table();
        const int last = int(expected.size()) - 1;
        const char* name = stepName(step);
        const char* list = longer ? "a longer list" : "a shorter list";
        ASSERT_EQ(blocks()->rowCount(), expected.size()) << name << " on " << list;
        ASSERT_EQ(rowsInViewUnlike(expected), "") << name << " on " << list;
        const int current = view->currentIndex().row();
        const int place = wasLast ? last : std::min(before, last);
        switch (step) {
        case Step::Down: EXPECT_EQ(current, std::min(place + 1, last)) << name << " on " << list; break;
        case Step::Up: EXPECT_EQ(current, std::max(place - 1, 0)) << name << " on " << list; break;
        case Step::CtrlEnd: EXPECT_EQ(current, last) << name << " on " << list; break;
        case Step::CtrlHome:
        case Step::Refresh: EXPECT_EQ(current, 0) << name << " on " << list; break;
        case Step::Click: EXPECT_EQ(current, view->rowAt(clicked_.y())) << name << " on " << list; break;
        case Step::Wheel:
        case Step::ScrollBar: EXPECT_EQ(current, place) << name << " on " << list; break;
        default: break;
        }
        EXPECT_EQ(highlighted(), QList<int>{current}) << name << " on " << list;
        const QRect shown = view->visualRect(view->currentIndex());
        if (step != Step::Wheel && step != Step::ScrollBar) {
            EXPECT_TRUE(shown.top() >= 0 && shown.bottom() < view->viewport()->height())
                << name << ": the current row is out of view";
        }
        if (const QString shots = qEnvironmentVariable("REVIZE_SCREENSHOTS"); !shots.isEmpty() && step == Step::CtrlEnd)
            main_->grab().save(shots + QStringLiteral("/desktop_due_list_%1_after.png").arg(QLatin1String(c.name)));
        longer = !longer;
    }
}

const ElsewhereCase kElsewhereCases[] = {
    {"shorter_first", true, false, -1, "id"},
    {"longer_first", true, true, -1, "id"},
    {"longer_first_sorted_by_operator", true, true, 4, "provozovatel_nazev, id"},
    {"fitting_in_the_held_blocks", false, false, -1, "id"},
};

std::string elsewhereName(const testing::TestParamInfo<std::tuple<schema::Engine, ElsewhereCase>>& info)
{
    return engineName(std::get<0>(info.param)) + "_" + std::get<1>(info.param).name;
}

INSTANTIATE_TEST_SUITE_P(Cases, DueListRebuiltElsewhere,
                         testing::Combine(bothEngines(), testing::ValuesIn(kElsewhereCases)), elsewhereName);

}  // namespace
