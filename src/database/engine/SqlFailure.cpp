/*
 * Turns a driver's QSqlError into a SqlFailure. numberOf picks the error number and describe the
 * message, each telling the server's SQLSTATE codes from SQLite's numeric result codes by the
 * driver name. On SQLite two refusals arrive as constraint errors and are known only by their
 * text: the newer-schema message and the no-free-id message. The public helpers classify an error
 * for callers: a lost connection, an integrity violation, or one of those two refusals.
 */
#include "SqlFailure.h"

#include "Driver.h"
#include "platform/MessageText.h"

#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlQuery>

namespace dbengine {

namespace {

// SQLite primary result codes of a dead or unusable file.
bool isSqliteFileFailure(int code)
{
    // Extended codes keep the primary code in the low byte, e.g. 266 (IOERR_READ) & 0xff gives 10.
    const int primary = code & 0xff;
    return primary == 10 /*IOERR*/ || primary == 11 /*CORRUPT*/ || primary == 14 /*CANTOPEN*/
        || primary == 26 /*NOTADB*/;
}

bool isSqliteConstraint(const QSqlError& error)
{
    bool ok = false;
    // nativeErrorCode is text; a code that is not a number, such as a server state, gives false
    // here.
    const int n = error.nativeErrorCode().toInt(&ok);
    return ok && (n & 0xff) == 19 /*SQLITE_CONSTRAINT*/;
}

const QString kNoFreeId = QStringLiteral("Tabulka %1 už nemá volné číslo záznamu.");
// The server's state of a sequence at its end ("nextval: reached maximum value of sequence …").
constexpr char kSequenceAtItsEnd[] = "2200H";

bool isNoFreeIdRefusal(const QSqlError& error, const QString& driverName)
{
    if (isPostgres(driverName))
        return error.nativeErrorCode() == QLatin1String(kSequenceAtItsEnd);
    // Splits the message template around %1 into the text before and after the table name. The
    // pattern then needs both parts with at least one character between them, so any table's name
    // matches; it is built once.
    static const QStringList around = kNoFreeId.split(QStringLiteral("%1"));
    static const QRegularExpression kGuard(QStringLiteral("^%1.+%2$").arg(QRegularExpression::escape(around.first()),
                                                                            QRegularExpression::escape(around.last())));
    return isSqliteConstraint(error) && kGuard.match(error.databaseText().trimmed()).hasMatch();
}

bool isNewerSchemaRefusal(const QSqlError& error, const QString& driverName)
{
    return dbengine::isNewerSchemaRefusal(error, isPostgres(driverName));
}

bool isIntegrityViolation(const QSqlError& error, const QString& driverName)
{
    if (isPostgres(driverName))
        return error.nativeErrorCode().startsWith(QLatin1String("23"));
    // Both guard refusals reach SQLite as constraint errors, so they are excluded; otherwise a
    // full table or a newer schema would count as an integrity violation.
    return isSqliteConstraint(error) && !isNoFreeIdRefusal(error, driverName) && !isNewerSchemaRefusal(error, driverName);
}

QString describe(const QSqlError& error, const QString& driverName, const QString& insertsInto)
{
    if (isNewerSchemaRefusal(error, driverName))
        return newerSchemaWriteMessage();
    // On the server with no table given, the sequence's refusal falls through to the driver's own
    // text below.
    if (isNoFreeIdRefusal(error, driverName)) {
        if (!insertsInto.isEmpty())
            return noFreeIdMessage(insertsInto);
        // The embedded file's guard names its table itself.
        if (!isPostgres(driverName))
            return messagetext::shortenedOutsideText(error.databaseText());
    }
    QString text = error.databaseText().trimmed();
    const QString driver = error.driverText().trimmed();
    // E.g. database text "x" and driver text "Unable to execute" give "Unable to execute: x"; a
    // driver text already inside the database text is not added again.
    if (text.isEmpty())
        text = driver;
    else if (!driver.isEmpty() && !text.contains(driver))
        text = driver + QStringLiteral(": ") + text;
    return text.isEmpty() ? QStringLiteral("Neznámá chyba databáze") : messagetext::shortenedOutsideText(text);
}

int numberOf(const QSqlError& error, const QString& driverName)
{
    // Checked before the integrity test, since on SQLite this refusal is also a constraint error.
    if (isNewerSchemaRefusal(error, driverName))
        return errors::newerSchema;
    return isIntegrityViolation(error, driverName) ? errors::integrityViolation : errors::statementFailed;
}

}  // namespace

SqlFailure::SqlFailure(const QSqlError& error, const QSqlDatabase& db, const QString& source, const QString& insertsInto)
    : RuntimeError(numberOf(error, db.driverName()), describe(error, db.driverName(), insertsInto), source), error_(error)
{
}

SqlFailure::SqlFailure(const QSqlQuery& query, const QSqlDatabase& db, const QString& source, const QString& insertsInto)
    : SqlFailure(query.lastError(), db, source, insertsInto)
{
}

QString errorText(const QSqlError& error) { return messagetext::shortenedOutsideText(error.text()); }

bool looksLikeConnectionError(const QSqlError& error, const QSqlDatabase& db)
{
    // A closed connection or a Qt connection error counts at once, before any code is read.
    if (!db.isOpen() || error.type() == QSqlError::ConnectionError)
        return true;
    const QString code = error.nativeErrorCode();
    if (isPostgres(db))
        return code.isEmpty() || code.startsWith(QLatin1String("08")) || code.startsWith(QLatin1String("57P"));
    bool ok = false;
    const int n = code.toInt(&ok);
    return ok && isSqliteFileFailure(n);
}

bool connectionAnswers(const QSqlDatabase& db)
{
    if (!db.isValid() || !db.isOpen())
        return false;
    QSqlQuery probe(db);
    // Needs both the statement to run and one row to come back.
    return probe.exec(QStringLiteral("SELECT 1")) && probe.next();
}

bool isIntegrityViolation(const QSqlError& error, const QSqlDatabase& db)
{
    return isIntegrityViolation(error, db.driverName());
}

QString noFreeIdMessage(const QString& table) { return kNoFreeId.arg(table); }

bool isNoFreeIdRefusal(const QSqlError& error, const QSqlDatabase& db) { return isNoFreeIdRefusal(error, db.driverName()); }

bool isNewerSchemaRefusal(const QSqlError& error, const QSqlDatabase& db) { return isNewerSchemaRefusal(error, db.driverName()); }

QString newerSchemaWriteMessage()
{
    // Every guard of an embedded file raises this text and is known by it: it stays as it is.
    return QStringLiteral("Novější verze programu mezitím převedla databázi na svou verzi, tento program do ní už "
                          "nemůže zapisovat. Změna nebyla uložena. Nainstalujte novější verzi programu.");
}

bool isNewerSchemaRefusal(const QSqlError& error, bool onServer)
{
    // On the server only the exact state counts; on SQLite the whole trimmed text must equal the
    // message.
    if (onServer)
        return error.nativeErrorCode() == QLatin1String(kNewerSchemaState);
    return isSqliteConstraint(error) && error.databaseText().trimmed() == newerSchemaWriteMessage();
}

}  // namespace dbengine
