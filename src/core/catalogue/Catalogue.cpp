/*
 * Runs the catalogue's declared commands on one named database connection and keeps per-command
 * state keyed by the lower-case command name: a shared recordset, the last arguments, a run-time
 * text override with its extra values, and restriction ids. run converts arguments to the declared
 * parameter types, executes by command kind (procedure, shape, SQL text or table), then gives the
 * reused recordset a writer and a requery closure that replays the last arguments. Every failure
 * on an open connection is probed for a lost connection, which sets a lost flag and calls the
 * program-end hook at most once. inTransaction records which commands wrote rows, so that after a
 * rollback only those recordsets are re-read. DE1 returns the single process-wide environment.
 */
#include "Catalogue.h"

#include "core/ErrorLog.h"
#include "database/engine/JoinedTransaction.h"
#include "database/engine/SqlFailure.h"
#include "database/engine/SqlNames.h"
#include "database/engine/SqlTableWriter.h"
#include "database/engine/TempRows.h"
#include "database/procedures/Registry.h"
#include "database/procedures/ResultReader.h"
#include "platform/widgets/DialogHooks.h"

#include <QCoreApplication>
#include <QSet>
#include <QSqlQuery>

#include <cstdio>
#include <cstdlib>
#include <type_traits>

namespace catalogue {

namespace {

// Child keys are queried at most 500 per statement, so 1200 keys become three selects of 500, 500
// and 200 placeholders.
constexpr int kChildChunk = 500;
const QString kRevizeHromadnaName = QStringLiteral("revize_hromadna");
const QString kRevizeHromadnaCenaName = QStringLiteral("revize_hromadna_cena");

// The called flag makes the hook run at most once until setProgramEndHook rearms it.
struct EndHookState {
    ProgramEndHook hook = defaultProgramEnd;
    bool called = false;
};

EndHookState& endHook()
{
    static EndHookState state;
    return state;
}

// The flag is set before the hook runs, so a failure raised while the hook runs cannot call it a
// second time.
void endProgramOnce()
{
    EndHookState& s = endHook();
    if (s.called)
        return;
    s.called = true;
    if (s.hook)
        s.hook();
}

// Expects an already lower-cased name; only these two commands accept restrictToInspections.
bool isRestrictable(const QString& lowerName)
{
    return lowerName == kRevizeHromadnaName || lowerName == kRevizeHromadnaCenaName;
}

// The ids a command is restricted to, on the connection: any number, no bound value each.
dbengine::TempTable restrictionIds(const QString& lowerName)
{
    // The table is named "ids_" plus the lower-case command name, for example ids_revize_hromadna,
    // which is the name restrictToInspections writes into the run-time text.
    return {QStringLiteral("ids_") + lowerName, {QStringLiteral("id INTEGER PRIMARY KEY")}};
}

// A value converted to what the declared parameter type binds as.
QVariant bindValue(const QVariant& value, const ParameterDecl& p, const QString& command)
{
    // A null argument binds as null whatever the declared type is.
    if (value.isNull())
        return QVariant();
    // The type is compared in lower case, so "INT" and "int" convert the same way.
    const QString type = p.type.toLower();
    bool ok = true;
    QVariant out;
    if (type == QLatin1String("int") || type == QLatin1String("smallint")) {
        // A value that does not convert, such as "abc", clears ok, and the type error below is
        // thrown.
        out = QVariant(qint32(value.toInt(&ok)));
    } else if (type == QLatin1String("bit")) {
        // Flags are integer columns; PostgreSQL refuses a boolean there.
        out = QVariant(qint32(value.toBool() ? 1 : 0));
    } else if (type == QLatin1String("real")) {
        out = QVariant(value.toDouble(&ok));
    } else if (type == QLatin1String("datetime")) {
        // A date stays a date, so that a date column keeps a plain date on every engine.
        out = value.typeId() == QMetaType::QDate ? value : QVariant(value.toDateTime());
        // A date or datetime that is not valid is rejected with the same type error as a failed
        // number.
        ok = out.toDateTime().isValid();
    } else {
        // Any other declared type binds as a string and never fails.
        out = QVariant(value.toString());
    }
    if (!ok)
        throw RuntimeError(errors::wrongArguments,
                           QStringLiteral("Parametr %1 příkazu %2 nemá správný typ.").arg(p.name, command), command);
    return out;
}

data::RecordsetData toData(procedures::Result r) { return {std::move(r.columns), std::move(r.rows), {}}; }

// Writes an editable recordset's rows and reads one back; a failure is checked for a lost connection first.
class GuardedWriter : public data::RecordsetWriter {
public:
    // Wraps the table writer: each write first reports itself through written, and any
    // RuntimeError from the inner writer triggers the connection check before it is rethrown
    // unchanged.
    GuardedWriter(std::shared_ptr<data::RecordsetWriter> inner, std::function<void()> checkLoss,
                  std::function<void()> written)
        : inner_(std::move(inner)), checkLoss_(std::move(checkLoss)), written_(std::move(written)) {}

    QVariantMap insertRow(const data::RowWrite& row) override { return guarded([&] { return inner_->insertRow(row); }); }
    void updateRow(const data::RowWrite& row) override { guarded([&] { inner_->updateRow(row); }); }
    void deleteRow(const data::RowWrite& row) override { guarded([&] { inner_->deleteRow(row); }); }
    std::optional<QVariantMap> storedRow(const data::RowWrite& row) override
    {
        return checked([&] { return inner_->storedRow(row); });
    }

private:
    // The write is recorded before it is tried, so a write that fails inside a transaction still
    // gets its recordset re-read after the rollback.
    template <typename F>
    std::invoke_result_t<F> guarded(F write)
    {
        written_();
        return checked(write);
    }

    template <typename F>
    std::invoke_result_t<F> checked(F work)
    {
        try {
            // Only RuntimeError triggers the check; other exceptions pass through without probing.
            return work();
        } catch (const RuntimeError&) {
            checkLoss_();
            throw;
        }
    }

    std::shared_ptr<data::RecordsetWriter> inner_;
    std::function<void()> checkLoss_;
    std::function<void()> written_;
};

}  // namespace

struct DataEnvironment::Impl {
    // State exists only for commands that have been touched through state(), which inserts a
    // default entry.
    struct CommandState {
        std::shared_ptr<data::Recordset> recordset;
        QVariantList lastArgs;
        std::optional<QString> runTimeText;   // replaces the design text until restored
        QVariantList runTimeValues;           // bound after the declared parameters
        QList<qint32> ids;                    // the inspections of a restriction
    };

    QSqlDatabase db;
    bool open = false;
    bool lost = false;
    QHash<QString, CommandState> states;   // by lower-case command name
    // Engaged only while the outermost inTransaction runs; while it is empty, the writer's written
    // callback records nothing.
    std::optional<QSet<QString>> writtenInTransaction;   // commands written inside inTransaction
    std::function<void(const QString&)> commandHook;      // tests only

    CommandState& state(const CommandDecl& c) { return states[c.name.toLower()]; }

    // lost is set first, so every later command fails in checkUsable with connectionLost. The
    // exception is thrown only if the end hook returns.
    [[noreturn]] void raiseLost(const QString& command)
    {
        lost = true;
        endProgramOnce();
        throw RuntimeError(errors::connectionLost, lostConnectionMessage(), command);
    }

    void checkUsable(const QString& command) const
    {
        // lost is checked before open, so a lost connection reports connectionLost rather than
        // connectionClosed.
        if (lost)
            throw RuntimeError(errors::connectionLost, lostConnectionMessage(), command);
        if (!open)
            throw RuntimeError(errors::connectionClosed,
                               QStringLiteral("Připojení k databázi není otevřeno, příkaz %1 nelze provést.").arg(command),
                               command);
    }

    // After a failure on an open connection: the end hook when the connection is gone.
    void checkLossAfter(const QSqlError* error, const QString& command)
    {
        if (!open || lost)
            return;
        // Without an SQL error, as for writers and transactions, the failure is always treated as
        // suspect and the connection is probed.
        const bool suspect = error ? dbengine::looksLikeConnectionError(*error, db) : true;
        // A failed transaction answers nothing until rolled back; inTransaction probes after that.
        if (dbengine::inJoinedTransaction(db))
            return;
        if (suspect && !dbengine::connectionAnswers(db))
            raiseLost(command);
    }

    QVariantList bindArgs(const CommandDecl& c, const QVariantList& args) const
    {
        // The argument count must match the declared parameters exactly, so for example 2
        // parameters with 3 arguments throws.
        if (args.size() != c.parameters.size())
            throw RuntimeError(errors::wrongArguments,
                               QStringLiteral("Příkaz %1 má %2 parametrů, předáno %3.")
                                   .arg(c.name).arg(c.parameters.size()).arg(args.size()),
                               c.name);
        QVariantList out;
        for (int i = 0; i < c.parameters.size(); ++i)
            out << bindValue(args.at(i), c.parameters.at(i), c.name);
        return out;
    }

    QString currentText(const CommandDecl& c) const
    {
        const auto it = states.constFind(c.name.toLower());
        // A run-time text replaces the design text c.runs until restoreDesignText clears it.
        return it != states.constEnd() && it->runTimeText ? *it->runTimeText : c.runs;
    }

    QVariantList runTimeValues(const CommandDecl& c) const
    {
        const auto it = states.constFind(c.name.toLower());
        // Extra values are used only together with a run-time text.
        return it != states.constEnd() && it->runTimeText ? it->runTimeValues : QVariantList();
    }

    [[noreturn]] void notWritten(const CommandDecl& c) const
    {
        throw RuntimeError(errors::notWritten, QStringLiteral("Příkaz %1 zatím není k dispozici.").arg(c.name), c.name);
    }

    procedures::Result select(const QString& sql, const QVariantList& values, const QString& source)
    {
        return procedures::selectRows(db, sql, values, source);
    }

    // Collects the distinct non-null parent key values, selects the matching child rows in chunks,
    // then recurses into grandchildren using this child's rows as their parents. If the parent
    // field is missing, there are no keys and the child is empty.
    data::ChildSnapshot buildChild(const ChildDecl& c, const data::RecordsetData& parent, const QString& command)
    {
        data::ChildSnapshot snap;
        snap.name = c.name;
        snap.parentField = c.parentField;
        snap.childField = c.childField;
        int column = -1;
        for (int i = 0; i < parent.columns.size() && column < 0; ++i)
            if (parent.columns.at(i).compare(c.parentField, Qt::CaseInsensitive) == 0)
                column = i;
        QVariantList keys;
        QSet<QString> seen;
        if (column >= 0)
            for (const QVariantList& row : parent.rows) {
                const QVariant v = row.value(column);
                // Keys are deduplicated by their string form, so 5 and "5" count as one key.
                if (!v.isNull() && !seen.contains(v.toString())) {
                    seen.insert(v.toString());
                    keys << v;
                }
            }
        const QString order = QStringLiteral(" ORDER BY ") + c.orderBy;
        // With no keys, the WHERE 1 = 0 select returns no rows, so the child still gets its column
        // list.
        if (keys.isEmpty()) {
            procedures::Result r = select(c.select + QStringLiteral(" WHERE 1 = 0"), {}, command);
            snap.data.columns = r.columns;
        }
        for (int from = 0; from < keys.size(); from += kChildChunk) {
            const QVariantList chunk = keys.mid(from, kChildChunk);
            procedures::Result r = select(c.select + QStringLiteral(" WHERE %1 IN (%2)").arg(c.keyColumn, dbengine::placeholders(chunk.size())) + order,
                                          chunk, command);
            snap.data.columns = r.columns;
            // Chunks are appended in turn, so the ORDER BY holds within each chunk but not across
            // chunks.
            snap.data.rows += r.rows;
        }
        for (const ChildDecl& g : c.children)
            snap.data.children.push_back(buildChild(g, snap.data, command));
        return snap;
    }

    // Filled at every run: the connection may be new, or a rollback may have taken the rows.
    void fillRestriction(const CommandDecl& c)
    {
        const auto it = states.constFind(c.name.toLower());
        // An empty id list fills nothing; the restricted text then reads WHERE 1 = 0 and does not
        // use the table.
        if (it != states.constEnd() && it->runTimeText && !it->ids.isEmpty())
            dbengine::fillTempIds(db, restrictionIds(it.key()), it->ids, c.name);
    }

    data::RecordsetData fetch(const CommandDecl& c, const QVariantList& binds)
    {
        switch (c.kind) {
        case CommandKind::Procedure: {
            if (c.isShape()) {
                const ShapeDecl* shape = findShape(c.name);
                if (!shape || !procedures::isRegistered(shape->parentProcedure))
                    notWritten(c);
                std::optional<procedures::Result> parent = procedures::call(db, shape->parentProcedure, binds);
                // A procedure that returns no result gives empty data with no columns.
                data::RecordsetData result = toData(parent ? std::move(*parent) : procedures::Result{});
                for (const ChildDecl& child : shape->children)
                    result.children.push_back(buildChild(child, result, c.name));
                return result;
            }
            if (!procedures::isRegistered(c.runs))
                notWritten(c);
            std::optional<procedures::Result> r = procedures::call(db, c.runs, binds);
            return toData(r ? std::move(*r) : procedures::Result{});
        }
        case CommandKind::Sql: {
            // Two declared texts take a parameter their text never uses; it is not bound.
            const QString text = currentText(c);
            const QVariantList extra = runTimeValues(c);
            fillRestriction(c);
            // Only as many binds are kept as the text has '?' left after the extra values. For
            // example, 3 '?', 1 extra value and 3 binds keep the first 2 binds and then the extra
            // value; qMax stops a negative count.
            const QVariantList values = binds.mid(0, qMax(0, qMin(binds.size(), text.count(QLatin1Char('?')) - extra.size())));
            if (c.returnsRows)
                return toData(procedures::selectRows(db, text, values + extra, c.name));
            QSqlQuery q(db);
            // Statements that return no rows run for their effect and give empty data.
            procedures::runStatement(q, db, text, values + extra, c.name, c.editTable);
            return {};
        }
        case CommandKind::Table:
            // In the order the rows were written: work tables are filled in the order they are shown.
            return toData(select(QStringLiteral("SELECT * FROM %1 ORDER BY %2").arg(c.runs, c.editKey), {}, c.name));
        }
        return {};
    }

    // Runs the command; a failure on a lost connection ends the program through the hook.
    data::RecordsetData execute(const CommandDecl& c, const QVariantList& binds)
    {
        // The usability check comes before the hook, so the hook sees only commands that actually
        // run.
        checkUsable(c.name);
        if (commandHook)
            commandHook(c.name);
        try {
            return fetch(c, binds);
        } catch (const dbengine::SqlFailure& e) {
            checkLossAfter(&e.sqlError(), c.name);
            throw;
        }
    }

    std::shared_ptr<data::RecordsetWriter> writerFor(const CommandDecl& c)
    {
        // Shapes and commands that are not editable get no writer, so their recordsets cannot
        // write.
        if (!c.isEditable() || c.isShape())
            return nullptr;
        // Our tables are named in lower case; PostgreSQL looks names up exactly.
        const QString table = (c.kind == CommandKind::Table ? c.runs : c.editTable).toLower();
        if (table.isEmpty())
            return nullptr;
        auto inner = std::make_shared<dbengine::SqlTableWriter>(db, table, c.editKey);
        const QString name = c.name;
        // Both callbacks capture this; close and reset detach every recordset's writer so that the
        // callbacks stop being used.
        return std::make_shared<GuardedWriter>(inner, [this, name] { checkLossAfter(nullptr, name); },
                                               [this, name] {
                                                   if (writtenInTransaction)
                                                       writtenInTransaction->insert(name.toLower());
                                               });
    }
};

DataEnvironment::DataEnvironment() : d(std::make_unique<Impl>()) {}

DataEnvironment::~DataEnvironment() = default;

void DataEnvironment::open(const dbengine::ConnectionSettings& settings)
{
    // The connection goes while Qt's SQL globals still exist, not at static destruction.
    static const bool closesAtExit = [] {
        if (QCoreApplication::instance())
            qAddPostRoutine([] { DE1().close(); });
        return true;
    }();
    Q_UNUSED(closesAtExit);
    // Reopening first closes the previous connection and detaches writers that still point at it.
    close();
    d->db = dbengine::openConnection(connectionName(), settings);
    d->open = true;
    d->lost = false;
    // Cached date columns for this connection name are dropped on every open and close, so none
    // carry over between connections.
    procedures::forgetDateColumns(connectionName());
}

void DataEnvironment::close()
{
    // Writers hold the old connection, so recordsets lose them before it is dropped.
    for (auto& s : d->states)
        if (s.recordset)
            s.recordset->setWriter(nullptr);
    d->open = false;
    d->lost = false;
    d->db = QSqlDatabase();
    dbengine::closeConnection(connectionName());
    procedures::forgetDateColumns(connectionName());
}

// After a loss, open stays true but the environment reports itself as not open.
bool DataEnvironment::isOpen() const { return d->open && !d->lost; }

QSqlDatabase DataEnvironment::connection() const { return d->open ? d->db : QSqlDatabase(); }

const CommandDecl& DataEnvironment::command(const QString& name) const
{
    // An unknown name throws with DE1 as the source, and every public accessor below goes through
    // this lookup.
    const CommandDecl* c = findCommand(name);
    if (!c)
        throw RuntimeError(errors::unknownCommand, QStringLiteral("Příkaz %1 v katalogu neexistuje.").arg(name),
                           QStringLiteral("DE1"));
    return *c;
}

// Arguments are checked and converted before anything runs, and lastArgs is stored only after a
// successful execute. The same recordset object is reused across runs, so anyone holding it sees
// the new rows.
std::shared_ptr<data::Recordset> DataEnvironment::run(const QString& name, const QVariantList& args)
{
    const CommandDecl& c = command(name);
    const QVariantList binds = d->bindArgs(c, args);
    data::RecordsetData rows = d->execute(c, binds);
    Impl::CommandState& s = d->state(c);
    s.lastArgs = args;
    // Commands that return no rows still store their arguments but give no recordset.
    if (!c.returnsRows)
        return nullptr;
    if (!s.recordset)
        s.recordset = std::make_shared<data::Recordset>();
    s.recordset->setWriter(d->writerFor(c));
    s.recordset->Open(std::move(rows));
    const QString commandName = c.name;
    // The closure captures the name, not the declaration, and rebinds whatever lastArgs holds at
    // requery time.
    s.recordset->setRequery([this, commandName] {
        const CommandDecl& cmd = command(commandName);
        return d->execute(cmd, d->bindArgs(cmd, d->state(cmd).lastArgs));
    });
    return s.recordset;
}

std::shared_ptr<data::Recordset> DataEnvironment::recordset(const QString& name) const
{
    const CommandDecl& c = command(name);
    const auto it = d->states.constFind(c.name.toLower());
    return it == d->states.constEnd() ? nullptr : it->recordset;
}

QVariantList DataEnvironment::lastArguments(const QString& name) const
{
    const CommandDecl& c = command(name);
    const auto it = d->states.constFind(c.name.toLower());
    return it == d->states.constEnd() ? QVariantList() : it->lastArgs;
}

QString DataEnvironment::commandText(const QString& name) const { return d->currentText(command(name)); }

void DataEnvironment::setCommandText(const QString& name, const QString& text)
{
    const CommandDecl& c = command(name);
    // Only the exact design text of an SQL command is accepted, which makes this call the same as
    // restoring the design text.
    if (c.kind != CommandKind::Sql || text != c.runs)
        throw RuntimeError(errors::wrongArguments,
                           QStringLiteral("Text příkazu %1 lze vrátit jen na navržený text.").arg(c.name), c.name);
    restoreDesignText(name);
}

void DataEnvironment::restoreDesignText(const QString& name)
{
    const CommandDecl& c = command(name);
    const auto it = d->states.find(c.name.toLower());
    if (it == d->states.end())
        return;
    it->runTimeText.reset();
    it->runTimeValues.clear();
    it->ids.clear();
}

void DataEnvironment::setRunTimeText(const QString& name, const QString& text, const QVariantList& values)
{
    const CommandDecl& c = command(name);
    // The text must have one '?' per declared parameter plus one per extra value; for example, 2
    // parameters and 1 value need 3 placeholders.
    if (c.kind != CommandKind::Sql || text.count(QLatin1Char('?')) != values.size() + c.parameters.size())
        throw RuntimeError(errors::wrongArguments,
                           QStringLiteral("Text příkazu %1 nelze takto nastavit.").arg(c.name), c.name);
    Impl::CommandState& s = d->state(c);
    s.runTimeText = text;
    s.runTimeValues = values;
    s.ids.clear();
}

void DataEnvironment::restrictToInspections(const QString& name, const QList<qint32>& ids, bool orderByNumber)
{
    const CommandDecl& c = command(name);
    const QString key = c.name.toLower();
    // orderByNumber is accepted only for revize_hromadna; any command other than the two
    // restrictable ones throws.
    if (!isRestrictable(key) || (orderByNumber && key != kRevizeHromadnaName))
        throw RuntimeError(errors::wrongArguments,
                           QStringLiteral("Příkaz %1 nelze takto omezit.").arg(c.name), c.name);
    QString text = c.runs;
    // An empty id list yields WHERE 1 = 0, so the command returns no rows and no temporary table
    // is filled.
    text += ids.isEmpty() ? QStringLiteral("\r\nWHERE 1 = 0")
                          : QStringLiteral("\r\nWHERE revize.id IN (SELECT id FROM %1)").arg(restrictionIds(key).name);
    if (orderByNumber)
        text += QStringLiteral("\r\nORDER BY revize.cislo ASC NULLS FIRST, revize.id");
    // No extra values are passed, so the design text's '?' count must equal its parameter count.
    // setRunTimeText clears ids, so they are assigned after it.
    setRunTimeText(name, text);
    d->state(c).ids = ids;
}

QList<qint32> DataEnvironment::restriction(const QString& name) const
{
    const CommandDecl& c = command(name);
    const auto it = d->states.constFind(c.name.toLower());
    return it == d->states.constEnd() ? QList<qint32>() : it->ids;
}

bool DataEnvironment::isRestricted(const QString& name) const
{
    const CommandDecl& c = command(name);
    const auto it = d->states.constFind(c.name.toLower());
    // True for any run-time text, including one set through setRunTimeText without ids.
    return it != d->states.constEnd() && it->runTimeText.has_value();
}

void DataEnvironment::inTransaction(const std::function<void(procedures::Context&)>& work)
{
    const QString name = QStringLiteral("DE1");
    d->checkUsable(name);
    // A nested call joins the outer tracking; only the outermost call creates and clears the
    // written set.
    const bool outer = !d->writtenInTransaction.has_value();
    if (outer)
        d->writtenInTransaction.emplace();
    try {
        procedures::TransactionScope scope(d->db);
        work(scope.context());
        scope.commit();
    } catch (...) {
        if (outer) {
            // Only the outermost call probes the connection and re-reads written recordsets; inner
            // calls just rethrow to it.
            d->checkLossAfter(nullptr, name);
            rereadAfterRollback();
        }
        throw;
    }
    if (outer)
        d->writtenInTransaction.reset();
}

void DataEnvironment::readAtOneMoment(const std::function<void()>& work)
{
    const QString name = QStringLiteral("DE1");
    d->checkUsable(name);
    try {
        // Runs work inside a read-only transaction scope; nothing is tracked and nothing is
        // re-read on failure.
        procedures::TransactionScope scope(d->db, procedures::Access::ReadOnly);
        work();
        scope.commit();
    } catch (...) {
        d->checkLossAfter(nullptr, name);
        throw;
    }
}

void DataEnvironment::rereadAfterRollback()
{
    // The set is copied and cleared before requerying, so these requeries are not recorded as
    // writes.
    const QSet<QString> written = *d->writtenInTransaction;
    d->writtenInTransaction.reset();
    for (const QString& key : written) {
        const auto it = d->states.find(key);
        if (it == d->states.end() || !it->recordset || !it->recordset->isOpen())
            continue;
        try {
            it->recordset->Requery();
        } catch (const RuntimeError&) {
            it->recordset->Close();   // rows that may not exist any more are never shown
        }
    }
}

std::shared_ptr<data::Recordset> DataEnvironment::recordsetFor(const QString& dataMember)
{
    if (dataMember.trimmed().isEmpty())
        return nullptr;
    const CommandDecl& c = command(dataMember);
    if (!c.returnsRows)
        throw RuntimeError(errors::wrongArguments, QStringLiteral("Příkaz %1 nevrací řádky.").arg(c.name), c.name);
    Impl::CommandState& s = d->state(c);
    // An open recordset is returned as it is, without running the command again.
    if (s.recordset && s.recordset->isOpen())
        return s.recordset;
    // A binding opens a command that never ran with Null for each parameter.
    const bool neverRun = !s.recordset && s.lastArgs.isEmpty();
    return run(c.name, neverRun ? QVariantList(c.parameters.size()) : s.lastArgs);
}

void DataEnvironment::reset()
{
    // Recordsets are closed rather than dropped, so holders see them closed, and then all state
    // and the test hook are cleared.
    for (auto& s : d->states)
        if (s.recordset) {
            s.recordset->setWriter(nullptr);
            s.recordset->Close();
        }
    d->states.clear();
    d->commandHook = nullptr;
}

void DataEnvironment::setCommandHook(std::function<void(const QString& command)> hook)
{
    d->commandHook = std::move(hook);
}

DataEnvironment& DE1()
{
    // A function-local static, built on first use and shared by the whole process.
    static DataEnvironment environment;
    return environment;
}

QString lostConnectionMessage()
{
    return QStringLiteral("Došlo k neočekávané chybě při komunikaci s SQL Serverem. Zkontrolujte, zda SQL Server "
                          "běží a zda je funkční síťové připojení.\r\nAplikace bude ukončena");
}

void defaultProgramEnd()
{
    // The default end shows the message, flushes stdio, then _Exit ends the process without
    // running destructors or atexit handlers.
    dialogs::MsgBox(lostConnectionMessage(), dialogs::vbCritical | dialogs::vbMsgBoxRight,
                    QStringLiteral("Chyba komunikace"));
    std::fflush(nullptr);
    std::_Exit(EXIT_FAILURE);
}

void setProgramEndHook(ProgramEndHook hook)
{
    endHook().hook = std::move(hook);
    // Setting a hook rearms it, so the new hook can run once even if an earlier one already ran.
    endHook().called = false;
}

void restoreDefaultProgramEndHook() { setProgramEndHook(defaultProgramEnd); }

void installCatalogueLogSink()
{
    // Each log row becomes one run of the updVelunlog command with the row's values as its
    // arguments.
    setLogRowSink([](const QVariantList& values) { DE1().run(QStringLiteral("updVelunlog"), values); });
}

}  // namespace catalogue

void Zavri_recordset(const QString& command)
{
    // An unknown command name throws from the lookup; a command that never ran gives null and
    // nothing is closed.
    const std::shared_ptr<data::Recordset> rs = DE1().recordset(command);
    if (rs && rs->isOpen())
        rs->Close();
}

bool Je_zaznam(const QString& command)
{
    const std::shared_ptr<data::Recordset> rs = DE1().recordset(command);
    // True only when the recordset exists, is open and is not at end of file.
    return rs && rs->isOpen() && !rs->Eof();
}
