#include "InspectionFixture.h"

#include "inspections/InspectionRecord.h"
#include "inspections/PickLists.h"
#include "core/catalogue/Catalogue.h"
#include "database/connection/Connection.h"
#include "database/engine/SqliteStatement.h"
#include "database/procedures/InspectionProcedures.h"
#include "inspections/frmRevizeTNS_form_edit.h"
#include "platform/widgets/DataGrid.h"
#include "platform/data/RecordsetModel.h"
#include "platform/widgets/TabStrip.h"

#include "support/EditorWarnings.h"
#include "support/GridPoints.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QThread>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableView>
#include <QTest>
#include <QWindow>

#include <atomic>
#include <sqlite3.h>
#include <thread>

namespace {

// Types text key by key, Czech letters included.
void typeText(QWidget* widget, const QString& text)
{
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

using Editor = frmRevizeTNS_form_edit;

// One editor list with its pick-list: the grid, the window's caption, the
// source table and the target table with its text column.
struct ListCase {
    int list;
    const char* caption;
    const char* sourceTable;
    const char* targetTable;
    const char* targetText;
};

const ListCase kListCases[] = {{0, "Výběr z nejčastějších závad", "zavady", "revize_stav", "stav"},
    {1, "Vyjádření o revizi TNS", "vyjadreni", "revize_vyjadreni", "vyjadreni"},
    {2, "Výběr z nejčastějších doporučení", "doporuceni", "revize_doporuceni", "doporuceni"}};

class PickListTest : public InspectionTest {
protected:
    // Three frequent texts; the second carries an old shared tick.
    void addSource(const QString& table)
    {
        execute(QStringLiteral("DELETE FROM %1").arg(table));
        for (const char* text : {"Koroze pláště", "Netěsná příruba", "Chybí štítek"})
            add(table, {{QStringLiteral("text"), QString::fromUtf8(text)}, {QStringLiteral("pridat"), 0}});
        execute(
            QStringLiteral("UPDATE %1 SET pridat = 1 WHERE text = ?").arg(table), {QStringLiteral("Netěsná příruba")});
    }

    QVariantList sourceTicks(const QString& table)
    {
        QSqlQuery q(db());
        q.exec(QStringLiteral("SELECT pridat FROM %1 ORDER BY id").arg(table));
        QVariantList ticks;
        while (q.next())
            ticks << q.value(0).toInt();
        return ticks;
    }

    // Numbers and texts of a report's lines, in entry order.
    QList<std::pair<int, QString>> lines(const QString& table, const QString& textColumn, qint32 report)
    {
        QSqlQuery q(db());
        q.prepare(QStringLiteral("SELECT cislo, %1 FROM %2 WHERE id_revize = ? ORDER BY id").arg(textColumn, table));
        q.addBindValue(report);
        q.exec();
        QList<std::pair<int, QString>> result;
        while (q.next())
            result.append(std::make_pair(q.value(0).toInt(), q.value(1).toString()));
        return result;
    }

    // Clicks the grid's empty last line and types into it as the user does; the pick-list opens
    // once the keys are handled.
    static void typeIntoNewLine(data::DataGrid* grid, const QString& text)
    {
        QTableView* view = grid->view();
        const int last = grid->model()->rowCount() - 1;
        ASSERT_TRUE(grid->model()->isNewRowLine(last));
        view->setFocus();
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, gridpoints::cell(grid, last, 1));
        typeText(view, text);
        EXPECT_EQ(view->viewport()->findChild<QLineEdit*>(), nullptr) << "the new line opens no cell box";
        for (int i = 0; i < 4; ++i)
            QCoreApplication::processEvents();
    }

    static void clickTick(PickListWindow* w, int row)
    {
        const QRect button = w->grdZavady_zdroj()->cellButtonRect(row, 2);
        ASSERT_FALSE(button.isEmpty());
        QTest::mouseClick(w->grdZavady_zdroj()->view()->viewport(), Qt::LeftButton, {}, button.center());
    }

    static QString shown(PickListWindow* w, int row)
    {
        return w->grdZavady_zdroj()->model()->index(row, 2).data().toString();
    }
};

TEST_P(PickListTest, TicksAndOwnTextContinueAfterTheHighestNumberAndRenumbering)
{
    for (const ListCase& c : kListCases) {
        SCOPED_TRACE(c.targetTable);
        const QString source = QString::fromLatin1(c.sourceTable), target = QString::fromLatin1(c.targetTable),
                      textColumn = QString::fromLatin1(c.targetText);
        addSource(source);
        ScriptedDialogs dialogs;
        Editor e(Editor::Mode::Add);
        e.Form_Load();
        for (int number : {1, 2, 5, 7})
            add(target,
                {{QStringLiteral("id_revize"), e.reportId()}, {QStringLiteral("cislo"), number},
                    {textColumn, QStringLiteral("Řádek %1").arg(number)}});
        const QString typed = QStringLiteral("Vlastní");
        const QString own = typed + QString(300 - typed.size(), QChar(u'ž'));
        QStringList seen;
        dialogs.answerExec([&](QDialog* d) {
            auto* w = qobject_cast<PickListWindow*>(d);
            EXPECT_NE(w, nullptr);
            seen << d->windowTitle() << shown(w, 1);   // the shared tick does not show
            // What was typed into the grid is the start of the own text, and the keys go on there
            // once the window shows.
            EXPECT_EQ(w->txtVlastni()->text(), typed);
            d->show();
            QCoreApplication::processEvents();
            EXPECT_EQ(w->focusWidget(), w->txtVlastni());
            typeText(w->txtVlastni(), own.mid(typed.size()));
            clickTick(w, 0);
            clickTick(w, 1);
            clickTick(w, 1);
            clickTick(w, 2);
            // A click on the text is no tick.
            QTest::mouseClick(w->grdZavady_zdroj()->view()->viewport(), Qt::LeftButton, {},
                w->grdZavady_zdroj()->view()->visualRect(w->grdZavady_zdroj()->model()->index(1, 0)).center());
            seen << shown(w, 0) << shown(w, 1) << shown(w, 2);
            w->Command1(0)->click();
            return d->result();
        });
        data::DataGrid* grid = c.list == 0 ? e.grdStav() : c.list == 1 ? e.grdVyjadreni() : e.grdDoporuceni();
        EditorWarnings warnings;
        typeIntoNewLine(grid, typed);
        EXPECT_EQ(dialogs.remaining(), 0);
        EXPECT_TRUE(warnings.all().isEmpty()) << warnings.all().toStdString();
        EXPECT_EQ(seen,
            (QStringList {QString::fromUtf8(c.caption), QStringLiteral("Ne"), QStringLiteral("Ano"),
                QStringLiteral("Ne"), QStringLiteral("Ano")}));
        const QList<std::pair<int, QString>> expected {{1, QStringLiteral("Řádek 1")}, {2, QStringLiteral("Řádek 2")},
            {5, QStringLiteral("Řádek 5")}, {7, QStringLiteral("Řádek 7")}, {8, QStringLiteral("Koroze pláště")},
            {9, QStringLiteral("Chybí štítek")}, {10, own.left(255)}};
        EXPECT_EQ(lines(target, textColumn, e.reportId()), expected);
        EXPECT_EQ(grid->model()->rowCount(), 8) << "seven lines and the new line, bound afresh";
        EXPECT_EQ(sourceTicks(source), (QVariantList {0, 1, 0})) << "ticks stay in the window";
        EXPECT_TRUE(errorLog().isEmpty()) << errorLog().toStdString();

        e.cmdPrecislovat()->click();
        QList<int> numbers;
        for (const auto& line : lines(target, textColumn, e.reportId()))
            numbers << line.first;
        EXPECT_EQ(numbers, (QList<int> {1, 2, 3, 4, 5, 6, 7}));
    }
}

// Storno drops the typed text in plain sight; "Přidat" with the typed text alone stores it.
TEST_P(PickListTest, StornoAddsNothingAndTheTypedTextAloneIsStoredByPridat)
{
    addSource(QStringLiteral("zavady"));
    ScriptedDialogs dialogs;
    Editor e(Editor::Mode::Add);
    e.Form_Load();
    add(QStringLiteral("revize_stav"),
        {{QStringLiteral("id_revize"), e.reportId()}, {QStringLiteral("cislo"), 3},
            {QStringLiteral("stav"), QStringLiteral("Stávající")}});
    QStringList ownTexts;
    dialogs.answerExec([&](QDialog* d) {
        auto* w = qobject_cast<PickListWindow*>(d);
        clickTick(w, 0);
        ownTexts << w->txtVlastni()->text();
        w->Command1(1)->click();
        return d->result();
    });
    dialogs.answerExec([&](QDialog* d) {
        auto* w = qobject_cast<PickListWindow*>(d);
        EXPECT_EQ(shown(w, 0), QStringLiteral("Ne")) << "a new window starts without ticks";
        ownTexts << w->txtVlastni()->text();
        w->Command1(0)->click();
        return d->result();
    });
    typeIntoNewLine(e.grdStav(), QStringLiteral("Zahozený"));
    typeIntoNewLine(e.grdStav(), QStringLiteral("Psaný řádek"));
    EXPECT_EQ(dialogs.remaining(), 0);
    EXPECT_EQ(ownTexts, (QStringList {QStringLiteral("Zahozený"), QStringLiteral("Psaný řádek")}));
    EXPECT_EQ(lines(QStringLiteral("revize_stav"), QStringLiteral("stav"), e.reportId()),
        (QList<std::pair<int, QString>> {{3, QStringLiteral("Stávající")}, {4, QStringLiteral("Psaný řádek")}}));
    EXPECT_EQ(e.grdStav()->model()->rowCount(), 3);
    EXPECT_EQ(sourceTicks(QStringLiteral("zavady")), (QVariantList {0, 1, 0}));
}

// Posts a key's press and release to a window, as the window system hands typed keys over.
void postKey(QWindow* window, QChar key)
{
    for (const QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease})
        QCoreApplication::postEvent(window, new QKeyEvent(type, Qt::Key_unknown, Qt::NoModifier, QString(key)));
}

// How fast the user types: the keys handed over before the pick-list opens; the rest are typed
// while it opens and reach whichever window has the keyboard when its modal loop starts.
struct Pace {
    const char* name;
    int keysBeforeOpening;
};

// Keys typed while the pick-list opens reach the own text in order, not the editor that the modal
// window blocks: there "Vlastni vyjadreni cislo jedna" is stored as "Vlislo jedna".
TEST_P(PickListTest, EveryKeyTypedIntoTheNewLineReachesTheOwnTextInOrder)
{
    const QString typed = QStringLiteral("Vlastní vyjádření číslo jedna");
    for (const Pace pace : {Pace{"all_posted_at_once", int(typed.size())}, Pace{"typed_while_it_opens", 2}})
        for (const ListCase& c : {kListCases[0], kListCases[1]}) {
            SCOPED_TRACE(std::string(pace.name) + " " + c.targetTable);
            ScriptedDialogs dialogs;
            Editor e(Editor::Mode::Add);
            e.Form_Load();
            e.show();
            ASSERT_TRUE(QTest::qWaitForWindowActive(&e));
            e.TabStrip1()->setSelectedItem(c.list + 1);
            data::DataGrid* grid = c.list == 0 ? e.grdStav() : e.grdVyjadreni();
            grid->view()->setFocus();
            QTest::mouseClick(grid->view()->viewport(), Qt::LeftButton, {},
                gridpoints::cell(grid, grid->model()->rowCount() - 1, 1));
            QString own;
            dialogs.answerExec([&](QDialog* d) {
                auto* w = qobject_cast<PickListWindow*>(d);
                // What exec does before its loop handles the keys typed meanwhile.
                d->setWindowModality(Qt::ApplicationModal);
                d->show();
                QWindow* keyboard = QGuiApplication::focusWindow();
                EXPECT_NE(keyboard, nullptr);
                for (const QChar key : typed.mid(pace.keysBeforeOpening))
                    postKey(keyboard, key);
                for (int i = 0; i < 4; ++i)
                    QCoreApplication::processEvents();
                own = w->txtVlastni()->text();
                w->Command1(0)->click();
                return d->result();
            });
            for (const QChar key : typed.left(pace.keysBeforeOpening))
                postKey(e.windowHandle(), key);
            for (int i = 0; i < 4; ++i)
                QCoreApplication::processEvents();
            EXPECT_EQ(dialogs.remaining(), 0);
            EXPECT_EQ(own.toStdString(), typed.toStdString());
            const auto stored = lines(QString::fromLatin1(c.targetTable), QString::fromLatin1(c.targetText), e.reportId());
            ASSERT_EQ(stored.size(), 1);
            EXPECT_EQ(stored.first().first, 1);
            EXPECT_EQ(stored.first().second.toStdString(), typed.toStdString());
        }
}

// The other workstation's add, on a connection of its own in a thread of its own, started while a
// transaction of this test holds what it needs: it runs until it waits for that lock (the server
// shows it waiting; on the embedded file its busy handler is called) or ends.
class OtherWorkstationAdd {
public:
    OtherWorkstationAdd(const dbengine::ConnectionSettings& settings, const QString& table, const QString& textColumn,
                        qint32 report, const QString& text)
        : thread_([=, this] {
              const QString name = QStringLiteral("other_workstation");
              try {
                  QSqlDatabase db = dbengine::openConnection(name, settings);
                  if (sqlite3* handle = dbengine::sqliteHandle(db))
                      sqlite3_busy_handler(handle, &OtherWorkstationAdd::busy, this);
                  procedures::TransactionScope scope(db);
                  procedures::appendNumberedLines(scope.context(), table, textColumn, report, {text});
                  scope.commit();
              } catch (const std::exception& e) {
                  failure_ = QString::fromUtf8(e.what());
              }
              dbengine::closeConnection(name);
              ended_ = true;
          })
    {
    }

    // Whether it waits for the lock (or ended, having waited for nothing) within a deadline;
    // watcher is a further connection of this test.
    bool waitsOrEnded(const QSqlDatabase& watcher, schema::Engine engine) const
    {
        QDeadlineTimer deadline(30000);
        while (!deadline.hasExpired()) {
            if (ended_ || waiting_)
                return true;
            if (engine == schema::Engine::PostgreSQL
                && scalarOf(watcher, QStringLiteral("SELECT COUNT(*) FROM pg_stat_activity WHERE wait_event_type = 'Lock' "
                                                    "AND datname = current_database()")).toInt() > 0)
                return true;
            QThread::yieldCurrentThread();
        }
        return false;
    }

    bool ended() const { return ended_; }

    // What it failed with, empty when it stored its line.
    QString join()
    {
        thread_.join();
        return failure_;
    }

private:
    static int busy(void* self, int)
    {
        static_cast<OtherWorkstationAdd*>(self)->waiting_ = true;
        std::this_thread::yield();
        return 1;   // tries again until the lock is free
    }

    std::atomic<bool> waiting_ = false;
    std::atomic<bool> ended_ = false;
    QString failure_;
    std::thread thread_;
};

// Two workstations adding a line to one report list at the same moment got the same number on the
// server: both read the same highest number before either line was stored.
TEST_P(PickListTest, LinesAddedAtOnceByTwoWorkstationsGetTheirOwnNumbers)
{
    for (const ListCase& c : kListCases) {
        SCOPED_TRACE(c.targetTable);
        const QString table = QString::fromLatin1(c.targetTable), textColumn = QString::fromLatin1(c.targetText);
        const qint32 report = inspections::createProvisional();
        add(table, {{QStringLiteral("id_revize"), report}, {QStringLiteral("cislo"), 4}, {textColumn, QStringLiteral("Dříve")}});
        // This workstation's add, its transaction still open ...
        QSqlDatabase first = DE1().connection();
        ASSERT_TRUE(first.transaction());
        procedures::Context context(first);
        procedures::appendNumberedLines(context, table, textColumn, report, {QStringLiteral("První")});
        // ... when the other one adds its own.
        OtherWorkstationAdd second(settings(), table, textColumn, report, QStringLiteral("Druhá"));
        const bool met = second.waitsOrEnded(db(), GetParam());
        EXPECT_TRUE(met) << "the other workstation neither waited nor ended";
        EXPECT_FALSE(second.ended()) << "the other workstation did not wait for this one";
        EXPECT_TRUE(first.commit());
        EXPECT_EQ(second.join().toStdString(), "");
        const QList<std::pair<int, QString>> expected{
            {4, QStringLiteral("Dříve")}, {5, QStringLiteral("První")}, {6, QStringLiteral("Druhá")}};
        EXPECT_EQ(lines(table, textColumn, report), expected);
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, PickListTest, bothEngines(), engineTestName);

}   // namespace
