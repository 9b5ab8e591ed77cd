#include "SqlFailure.h"

#include "platform/MessageText.h"
#include "platform/data/SqlTableWriter.h"

#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlQuery>

namespace dbengine {

namespace {

bool isPostgres(const QSqlDatabase& db) { return db.driverName() == QLatin1String("QPSQL"); }

// SQLite primary result codes of a dead or unusable file.
bool isSqliteFileFailure(int code)
{
    const int primary = code & 0xff;
    return primary == 10 /*IOERR*/ || primary == 11 /*CORRUPT*/ || primary == 14 /*CANTOPEN*/
        || primary == 26 /*NOTADB*/;
}

// The table an INSERT statement writes into; empty for any other statement.
QString tableInsertedInto(const QString& statement)
{
    static const QRegularExpression kInsert(
        QStringLiteral("^\\s*INSERT\\s+INTO\\s+(?:\\w+\\.)?(?:\"((?:[^\"]|\"\")+)\"|(\\w+))"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
    const QRegularExpressionMatch m = kInsert.match(statement);
    return m.hasCaptured(1) ? m.captured(1).replace(QStringLiteral("\"\""), QStringLiteral("\"")) : m.captured(2);
}

QString describe(const QSqlError& error, const QString& driverName, const QString& statement)
{
    if (data::isNoFreeIdRefusal(error, driverName)) {
        if (const QString table = tableInsertedInto(statement); !table.isEmpty())
            return data::noFreeIdMessage(table);
        // The embedded file's guard names its table itself.
        if (driverName != QLatin1String("QPSQL"))
            return error.databaseText().trimmed();
    }
    QString text = error.databaseText().trimmed();
    const QString driver = error.driverText().trimmed();
    if (text.isEmpty())
        text = driver;
    else if (!driver.isEmpty() && !text.contains(driver))
        text = driver + QStringLiteral(": ") + text;
    return text.isEmpty() ? QStringLiteral("Neznámá chyba databáze") : messagetext::shortenedOutsideText(text);
}

int numberOf(const QSqlError& error, const QString& driverName)
{
    return data::isIntegrityViolation(error, driverName) ? errors::integrityViolation : errors::statementFailed;
}

}  // namespace

SqlFailure::SqlFailure(const QSqlError& error, const QSqlDatabase& db, const QString& source, const QString& statement)
    : RuntimeError(numberOf(error, db.driverName()), describe(error, db.driverName(), statement), source), error_(error)
{
}

SqlFailure::SqlFailure(const QSqlQuery& query, const QSqlDatabase& db, const QString& source)
    : SqlFailure(query.lastError(), db, source, query.lastQuery())
{
}

QString errorText(const QSqlError& error) { return messagetext::shortenedOutsideText(error.text()); }

bool looksLikeConnectionError(const QSqlError& error, const QSqlDatabase& db)
{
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
    return probe.exec(QStringLiteral("SELECT 1")) && probe.next();
}

bool isIntegrityViolation(const QSqlError& error, const QSqlDatabase& db)
{
    return data::isIntegrityViolation(error, db.driverName());
}

}  // namespace dbengine
