#pragma once
#include "CommandTable.h"
#include "database/connection/Connection.h"
#include "database/procedures/Registry.h"
#include "platform/data/Recordset.h"
#include "platform/RuntimeError.h"
#include "platform/data/RecordsetSource.h"

#include <QHash>
#include <QSqlDatabase>
#include <QVariant>
#include <functional>
#include <memory>

// The command catalogue DE1: the connection revize and the named commands, one shared
// recordset per command.
namespace catalogue {

// Error numbers the catalogue raises (as RuntimeError::number()).
namespace errors {
constexpr int unknownCommand = 3265;        // no command of that name
constexpr int notWritten = 3219;            // the command's body does not exist yet
constexpr int connectionClosed = 3709;      // never opened, or closed on purpose
constexpr int wrongArguments = 3001;        // wrong number of parameters, or a refused text
constexpr int connectionLost = -2147467259; // the server stopped answering
}  // namespace errors

class DataEnvironment : public data::RecordsetSource {
public:
    DataEnvironment();
    ~DataEnvironment() override;

    // The connection revize. open raises RuntimeError when it fails (the catalogue stays closed).
    void open(const dbengine::ConnectionSettings& settings);
    void close();   // on purpose: later commands raise errors::connectionClosed
    bool isOpen() const;
    QSqlDatabase connection() const;   // invalid while closed
    static QString connectionName() { return QStringLiteral("revize"); }

    // Runs a command with its parameters in declared order. A command that returns rows
    // (re)opens its recordset, which is returned; a command without rows returns nullptr.
    std::shared_ptr<data::Recordset> run(const QString& command, const QVariantList& args = {});

    // The command's recordset: nullptr when it was never run; closed after Zavri_recordset.
    // Raises errors::unknownCommand for a name that is no command.
    std::shared_ptr<data::Recordset> recordset(const QString& command) const;
    // The parameters of the command's last run; empty when it never ran.
    QVariantList lastArguments(const QString& command) const;
    std::shared_ptr<data::Recordset> rs(const QString& command) const { return recordset(command); }

    const CommandDecl& command(const QString& name) const;   // raises errors::unknownCommand

    // Command texts. commandText gives the current text (procedure or table name for other
    // kinds); setCommandText accepts only the design text and so lifts a run-time text.
    QString commandText(const QString& command) const;
    void setCommandText(const QString& command, const QString& text);
    void restoreDesignText(const QString& command);
    // Replaces an SQL command's text for its later runs with the program's own text, "?" for
    // each declared parameter and then for each of values (bound after them); kept through
    // every re-run until restoreDesignText.
    void setRunTimeText(const QString& command, const QString& text, const QVariantList& values = {});
    // Restricts the command to these inspection ids (bound values), optionally ordered by
    // report number (Revize_hromadna only); kept through every re-run until restored.
    void restrictToInspections(const QString& command, const QList<qint32>& ids, bool orderByNumber);
    QList<qint32> restriction(const QString& command) const;
    bool isRestricted(const QString& command) const;

    // Runs work in one transaction that every command run and every row written meanwhile
    // joins (SQLite takes the write lock at once); committed when work returns. On any failure
    // it is rolled back, the recordsets written meanwhile are read again, and the failure raised.
    void inTransaction(const std::function<void(procedures::Context&)>& work);

    // Runs work in one read-only transaction that every command run meanwhile joins, so that all
    // it reads is the database at one moment, whatever other workstations commit meanwhile;
    // takes no write lock. Inside inTransaction it joins that transaction.
    void readAtOneMoment(const std::function<void()>& work);

    // Grids and combos bind by command name; a closed command that returns rows is opened
    // with the arguments of its last run (defaults when it never ran).
    std::shared_ptr<data::Recordset> recordsetFor(const QString& dataMember) override;

    // Closes and forgets every recordset, run-time text, last arguments and command hook (start
    // of every test).
    void reset();

    // Tests: runs before each command the catalogue runs, with the command's name, so that a
    // test can act as another workstation at that point of a window's work.
    void setCommandHook(std::function<void(const QString& command)> hook);

private:
    void rereadAfterRollback();

    struct Impl;
    std::unique_ptr<Impl> d;
};

// The program-wide catalogue.
DataEnvironment& DE1();

// Called once when a command finds the connection lost; the default tells the user and
// ends the program. Tests replace it.
using ProgramEndHook = std::function<void()>;
void setProgramEndHook(ProgramEndHook hook);
void restoreDefaultProgramEndHook();
void defaultProgramEnd();

// Plugs updVelunlog into the error log as its row sink.
void installCatalogueLogSink();

// The message the default program-end hook shows.
QString lostConnectionMessage();

}  // namespace catalogue

using catalogue::DE1;

// Closes the command's recordset when it is open; raises for an unknown name.
void Zavri_recordset(const QString& command);

// True when the command's recordset is open and has a current row; raises for an unknown name.
bool Je_zaznam(const QString& command);
