/*
 * Checks that both exports of the archive window, text and workbook, show the wait cursor while
 * they read the selected rows and restore the usual pointer afterwards, including when writing
 * fails. StatementWatch hooks the catalogue connection at the engine level and records, for every
 * statement, whether a wait override cursor stood at that moment. On SQLite it uses the statement
 * trace; on PostgreSQL it uses the server's statement log, delivered as notices. Its one-shot
 * action deletes the target folder in the middle of a failing export. A wrapped message hook
 * records the cursor at the moment the error message appears.
 */
#include "ArchiveWindowFixture.h"

#include <QApplication>
#include <QDir>
#include <QPushButton>
#include <QSqlDriver>
#include <QSqlQuery>
#include <functional>
#include <libpq-fe.h>
#include <sqlite3.h>

namespace {

// Each statement that the catalogue's connection runs, seen as the engine starts it, with
// whether the hourglass stood at that moment. On SQLite through the statement trace, on
// PostgreSQL through the server's log of each statement, sent to this client as a notice.
class StatementWatch {
public:
    struct Seen {
        QString sql;
        bool hourglass = false;
    };

    explicit StatementWatch(schema::Engine engine) : db_(DE1().connection())
    {
        const QVariant handle = db_.driver()->handle();
        if (engine == schema::Engine::SQLite) {
            // The driver handle wraps a pointer to the native connection, which is only borrowed
            // here and is never closed.
            sqlite_ = *static_cast<sqlite3* const*>(handle.constData());
            sqlite3_trace_v2(sqlite_, SQLITE_TRACE_STMT, &StatementWatch::traced, this);
        } else {
            pg_ = *static_cast<PGconn* const*>(handle.constData());
            QSqlQuery q(db_);
            // log_statement = 'all' makes the server log every statement, and client_min_messages
            // = log sends those log lines to this client, where the notice processor receives
            // them.
            EXPECT_TRUE(q.exec(QStringLiteral("SET log_statement = 'all'")));
            EXPECT_TRUE(q.exec(QStringLiteral("SET client_min_messages = log")));
            // The previous processor is kept so that the destructor can put it back.
            previous_ = PQsetNoticeProcessor(pg_, &StatementWatch::noticed, this);
        }
    }
    ~StatementWatch()
    {
        // The hooks are removed before the watch is destroyed, so no callback reaches a dead
        // object; on PostgreSQL the two settings are reset too.
        if (sqlite_)
            sqlite3_trace_v2(sqlite_, 0, nullptr, nullptr);
        if (pg_) {
            QSqlQuery q(db_);
            q.exec(QStringLiteral("RESET log_statement"));
            q.exec(QStringLiteral("RESET client_min_messages"));
            PQsetNoticeProcessor(pg_, previous_, nullptr);
        }
    }
    // The callbacks hold this object's address, so a copy would leave them pointing at the
    // original.
    StatementWatch(const StatementWatch&) = delete;
    StatementWatch& operator=(const StatementWatch&) = delete;

    // Runs once, at the first statement whose text holds part.
    void onFirst(const QString& part, std::function<void()> action)
    {
        // A later call replaces a trigger that has not fired yet.
        trigger_ = part;
        action_ = std::move(action);
    }
    // The statements seen whose text holds part.
    QList<Seen> seen(const QString& part) const
    {
        QList<Seen> out;
        for (const Seen& s : seen_)
            if (s.sql.contains(part))
                out << s;
        return out;
    }

private:
    void see(const QString& sql)
    {
        // A statement counts as under the hourglass only if an override cursor exists and its
        // shape is the wait cursor.
        const QCursor* cursor = QApplication::overrideCursor();
        seen_.append({sql, cursor && cursor->shape() == Qt::WaitCursor});
        if (action_ && sql.contains(trigger_))
            std::exchange(action_, {})();
    }
    static int traced(unsigned, void* self, void*, void* sql)
    {
        // With SQLITE_TRACE_STMT the last argument is the statement text; the trace callback
        // returns 0.
        static_cast<StatementWatch*>(self)->see(QString::fromUtf8(static_cast<const char*>(sql)));
        return 0;
    }
    static void noticed(void* self, const char* message)
    {
        // On PostgreSQL the whole log notice arrives, not just the SQL, which is why matching is
        // done by substring.
        static_cast<StatementWatch*>(self)->see(QString::fromUtf8(message));
    }

    QSqlDatabase db_;
    sqlite3* sqlite_ = nullptr;
    PGconn* pg_ = nullptr;
    PQnoticeProcessor previous_ = nullptr;
    QList<Seen> seen_;
    QString trigger_;
    std::function<void()> action_;
};

// The statement by which both exports read the selected rows.
const QString kRowsRead = QStringLiteral("FROM revize_archiv WHERE id IN");

struct CursorCase {
    const char* name;
    const char* file;
    bool workbook;
    bool failing;   // the target's folder goes away while the rows are read
};

// Each export runs once with a successful write and once with its folder removed while the rows
// are read.
const CursorCase kCursorCases[] = {
    {"text", "seznam.txt", false, false},
    {"workbook", "sešit.xlsx", true, false},
    {"text_failing", "seznam.txt", false, true},
    {"workbook_failing", "sešit.xlsx", true, true},
};

class ExportCursor : public ArchiveWindow {};

// The hourglass stands while an export writes its rows, so that a long one does not look like a
// hung window.
TEST_P(ExportCursor, TheHourglassStandsWhileTheRowsAreWrittenAndGoesAfterwards)
{
    frmTiskRevizniZpravyzArchivu* w = openWindow();
    for (const CursorCase& c : kCursorCases) {
        SCOPED_TRACE(c.name);
        select(w, {a, b});
        const QString exports = folder.file(QString::fromUtf8(c.name));
        ASSERT_TRUE(QDir().mkpath(exports));
        const QString target = exports + QLatin1Char('/') + QString::fromUtf8(c.file);
        // A fresh watch for each case, so seen() reports only this export's statements.
        StatementWatch watch(engine());
        if (c.failing)
            watch.onFirst(kRowsRead, [&] { QDir(exports).removeRecursively(); });
        ScriptedDialogs dialogs;
        // The first scripted answer fills the save dialog with the target path; failing cases also
        // queue an OK for the error message.
        dialogs.answer(target);
        bool hourglassAtMessage = false;
        if (c.failing) {
            dialogs.answer(dialogs::vbOK);
            const auto scripted = dialogs::hooks().message;
            // The wrapper notes whether any override cursor is set when the message is asked, then
            // lets the scripted answer reply.
            dialogs::hooks().message = [&, scripted](const dialogs::MessageRequest& request) {
                hourglassAtMessage = QApplication::overrideCursor() != nullptr;
                return scripted(request);
            };
        }
        (c.workbook ? w->Command1() : w->cmdExportExcel())->click();

        const QList<StatementWatch::Seen> reads = watch.seen(kRowsRead);
        ASSERT_FALSE(reads.isEmpty()) << "the export read no rows";
        for (const StatementWatch::Seen& read : reads)
            EXPECT_TRUE(read.hourglass) << read.sql.toStdString();
        EXPECT_EQ(QApplication::overrideCursor(), nullptr) << "the pointer is back";
        // Every scripted answer was used: the file dialog and, in failing cases, the message.
        EXPECT_EQ(dialogs.remaining(), 0);
        if (c.failing) {
            ASSERT_EQ(dialogs.messages().size(), 1);
            EXPECT_TRUE(dialogs.messages()[0].startsWith(QStringLiteral("Export se nezdařil: ")))
                << dialogs.messages()[0].toStdString();
            EXPECT_FALSE(hourglassAtMessage) << "the message is shown with the usual pointer";
        } else {
            EXPECT_TRUE(QFileInfo::exists(target));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, ExportCursor, bothEngines(), engineTestName);

}  // namespace
