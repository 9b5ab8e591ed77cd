/*
 * Builds a fresh database for each test and removes it afterwards. An SQLite database is a file in
 * its own temporary folder. A PostgreSQL database is created and dropped through a short-lived
 * admin connection to the server's "postgres" maintenance database. Every connection gets a unique
 * name from nextName() and is listed in State::connections, so the destructor can close and remove
 * each one before dropping the server database. open() reports failures through g_lastError, which
 * lastError() returns. The free helpers run bound statements and list the keys each engine gives
 * out.
 */
#include "support/TestDatabase.h"

#include "database/engine/SqlFailure.h"
#include "database/schema/WriteGuard.h"
#include "platform/RuntimeError.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QSqlError>
#include <QSqlIndex>
#include <QSqlQuery>
#include <QStringList>
#include <QTemporaryDir>
#include <atomic>

namespace {

// open() clears this at the start and sets it on each failure path, so it only ever describes the
// latest open().
QString g_lastError;
std::atomic<int> g_counter{0};

// The name combines the prefix, the process id and a running count. For example, the third call in
// process 4242 gives "revize_test_4242_3". This keeps names distinct within one run and between
// test processes running at the same time.
QString nextName(const char* prefix)
{
    return QStringLiteral("%1_%2_%3")
        .arg(QLatin1String(prefix))
        .arg(QCoreApplication::applicationPid())
        .arg(++g_counter);
}

struct PgSettings {
    QString host;
    int port = 5432;
    QString user;
};

// Returns nullopt only when REVIZE_PG_HOST is empty. The port stays 5432 unless REVIZE_PG_PORT
// parses as an integer, and an empty user leaves the driver's default user.
std::optional<PgSettings> pgSettings()
{
    const QString host = qEnvironmentVariable("REVIZE_PG_HOST");
    if (host.isEmpty())
        return std::nullopt;
    PgSettings s;
    s.host = host;
    bool ok = false;
    const int port = qEnvironmentVariableIntValue("REVIZE_PG_PORT", &ok);
    if (ok)
        s.port = port;
    s.user = qEnvironmentVariable("REVIZE_PG_USER");
    return s;
}

QSqlDatabase pgConnection(const PgSettings& s, const QString& connection, const QString& database)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), connection);
    db.setHostName(s.host);
    db.setPort(s.port);
    if (!s.user.isEmpty())
        db.setUserName(s.user);
    db.setDatabaseName(database);
    db.setConnectOptions(QStringLiteral("connect_timeout=30"));   // a hang guard, even on a busy machine
    return db;
}

// Runs one statement on the server's maintenance database.
bool runOnServer(const PgSettings& s, const QString& statement, QString* error)
{
    const QString name = nextName("revize_test_admin");
    bool ok = false;
    {
        QSqlDatabase admin = pgConnection(s, name, QStringLiteral("postgres"));
        if (!admin.open()) {
            *error = QStringLiteral("PostgreSQL server %1:%2 unreachable: %3")
                         .arg(s.host).arg(s.port).arg(admin.lastError().text());
        } else {
            QSqlQuery query(admin);
            ok = query.exec(statement);
            if (!ok)
                *error = query.lastError().text();
        }
        admin.close();
    }
    // The inner scope destroys the admin handle first, because Qt's removeDatabase warns about a
    // connection that is still in use.
    QSqlDatabase::removeDatabase(name);
    return ok;
}

}  // namespace

// The temporary folder is owned here, so the SQLite file goes when the object does.
struct TestDatabase::State {
    schema::Engine engine = schema::Engine::SQLite;
    std::unique_ptr<QTemporaryDir> folder;
    QString file;
    QString pgDatabase;
    PgSettings pg;
    QStringList connections;  // the first is the main one
};

TestDatabase::TestDatabase() : s_(std::make_unique<State>()) {}
// A moved-from object is left with a null s_, which is why the destructor checks for it first.
TestDatabase::TestDatabase(TestDatabase&& other) noexcept = default;
TestDatabase& TestDatabase::operator=(TestDatabase&& other) noexcept = default;

TestDatabase::~TestDatabase()
{
    if (!s_)
        return;
    // Connections are closed before their names are removed and before the database is dropped.
    closeConnections();
    for (const QString& name : s_->connections)
        QSqlDatabase::removeDatabase(name);
    // pgDatabase is set only once CREATE DATABASE has succeeded. If open() fails after that, for
    // example at db.open(), destroying the returned object still drops the database. FORCE ends
    // any session that is still connected.
    if (s_->engine == schema::Engine::PostgreSQL && !s_->pgDatabase.isEmpty()) {
        QString error;
        if (!runOnServer(s_->pg, QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(s_->pgDatabase), &error))
            ADD_FAILURE() << "dropping test database " << s_->pgDatabase.toStdString() << ": " << error.toStdString();
    }
}

bool TestDatabase::required(schema::Engine engine)
{
    return engine == schema::Engine::SQLite || qEnvironmentVariable("REVIZE_PG_REQUIRED") == QLatin1String("1");
}

QString TestDatabase::lastError()
{
    return g_lastError;
}

std::optional<TestDatabase> TestDatabase::open(schema::Engine engine, bool withSchema)
{
    g_lastError.clear();
    TestDatabase t;
    t.s_->engine = engine;
    const QString connection = nextName("revize_test");

    if (engine == schema::Engine::SQLite) {
        t.s_->folder = std::make_unique<QTemporaryDir>();
        if (!t.s_->folder->isValid()) {
            g_lastError = QStringLiteral("no temporary folder");
            return std::nullopt;
        }
        t.s_->file = QDir(t.s_->folder->path()).filePath(QStringLiteral("revize.db"));
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        // The name is recorded before opening, so a connection that failed to open is removed
        // along with the object.
        t.s_->connections.append(connection);
        db.setDatabaseName(t.s_->file);
        if (!db.open()) {
            g_lastError = db.lastError().text();
            return std::nullopt;
        }
        // SQLite turns foreign keys on per connection, so every SQLite connection here repeats
        // this.
        QSqlQuery(db).exec(QStringLiteral("PRAGMA foreign_keys = ON"));
    } else {
        const auto settings = pgSettings();
        if (!settings) {
            g_lastError = QStringLiteral("PostgreSQL not configured (REVIZE_PG_HOST unset)");
            return std::nullopt;
        }
        t.s_->pg = *settings;
        // The name goes unquoted into CREATE DATABASE, and the server folds unquoted identifiers
        // to lower case. Lowering it here keeps pgDatabase equal to the name the server stores.
        const QString name = nextName("revize_test_db").toLower();
        QString error;
        // template0 is used because only it lets a new database choose its own encoding.
        if (!runOnServer(t.s_->pg, QStringLiteral("CREATE DATABASE %1 ENCODING 'UTF8' TEMPLATE template0").arg(name), &error)) {
            g_lastError = error;
            return std::nullopt;
        }
        t.s_->pgDatabase = name;
        QSqlDatabase db = pgConnection(t.s_->pg, connection, name);
        t.s_->connections.append(connection);
        if (!db.open()) {
            g_lastError = db.lastError().text();
            return std::nullopt;
        }
    }

    // The schema version is declared even without a schema, matching what every program connection
    // does.
    QSqlDatabase declaring = t.db();
    if (const QSqlError declared = schema::declareSchemaVersion(declaring); declared.isValid()) {
        g_lastError = QStringLiteral("declareSchemaVersion: ") + declared.text();
        return std::nullopt;
    }
    if (withSchema) {
        QSqlDatabase db = t.db();
        try {
            schema::createSchema(db);
        } catch (const RuntimeError& e) {
            g_lastError = QStringLiteral("createSchema: ") + e.description();
            return std::nullopt;
        }
    }
    return std::optional<TestDatabase>(std::move(t));
}

schema::Engine TestDatabase::engine() const
{
    return s_->engine;
}

QSqlDatabase TestDatabase::db() const
{
    // Passing false means the main connection's handle is returned without reopening it, so it
    // stays closed after closeConnections().
    return QSqlDatabase::database(s_->connections.first(), false);
}

QString TestDatabase::connectionName() const
{
    return s_->connections.first();
}

QString TestDatabase::sqliteFile() const
{
    return s_->file;
}

QString TestDatabase::databaseName() const
{
    return s_->engine == schema::Engine::SQLite ? s_->file : s_->pgDatabase;
}

QString TestDatabase::serverName() const
{
    if (s_->engine != schema::Engine::PostgreSQL)
        return {};
    return QStringLiteral("%1:%2").arg(s_->pg.host).arg(s_->pg.port);
}

QString TestDatabase::userName() const
{
    return s_->engine == schema::Engine::PostgreSQL ? s_->pg.user : QString();
}

// SQLite uses the "(local)" server name together with the file. PostgreSQL uses the environment's
// server, this object's database and its user.
dbengine::ConnectionSettings TestDatabase::connectionSettings() const
{
    dbengine::ConnectionSettings settings;
    if (engine() == schema::Engine::SQLite) {
        settings.serverName = QStringLiteral("(local)");
        settings.embeddedFile = sqliteFile();
    } else {
        settings.serverName = serverName();
        settings.database = databaseName();
        settings.userName = userName();
    }
    return settings;
}

// This is the older-program connection plus the schema version declaration, made only if it
// opened.
QSqlDatabase TestDatabase::openAnotherConnection()
{
    QSqlDatabase db = openConnectionOfAnOlderProgram();
    if (db.isOpen())
        if (const QSqlError declared = schema::declareSchemaVersion(db); declared.isValid())
            ADD_FAILURE() << "another connection: " << declared.text().toStdString();
    return db;
}

QSqlDatabase TestDatabase::openConnectionOfAnOlderProgram()
{
    const QString connection = nextName("revize_test");
    s_->connections.append(connection);
    QSqlDatabase db;
    if (s_->engine == schema::Engine::SQLite) {
        db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(s_->file);
        if (db.open())
            QSqlQuery(db).exec(QStringLiteral("PRAGMA foreign_keys = ON"));
    } else {
        db = pgConnection(s_->pg, connection, s_->pgDatabase);
        db.open();
    }
    if (!db.isOpen())
        ADD_FAILURE() << "another connection: " << db.lastError().text().toStdString();
    return db;
}

// SQLite's busy_timeout of 0 makes a locked database answer busy at once instead of retrying.
QSqlDatabase TestDatabase::openConnectionThatNeverWaits()
{
    QSqlDatabase db = openAnotherConnection();
    // The server's least wait is a millisecond; none would mean waiting for ever.
    const QString noWait = s_->engine == schema::Engine::SQLite ? QStringLiteral("PRAGMA busy_timeout = 0")
                                                                : QStringLiteral("SET lock_timeout = 1");
    QSqlQuery q(db);
    if (!q.exec(noWait))
        ADD_FAILURE() << "a connection that never waits: " << q.lastError().text().toStdString();
    return db;
}

void TestDatabase::closeConnections()
{
    for (const QString& name : s_->connections) {
        QSqlDatabase db = QSqlDatabase::database(name, false);
        if (db.isOpen())
            db.close();
    }
}

std::string engineName(schema::Engine engine)
{
    return engine == schema::Engine::SQLite ? "SQLite" : "PostgreSQL";
}

std::string engineTestName(const ::testing::TestParamInfo<schema::Engine>& info)
{
    return engineName(info.param);
}

// On SQLite, a connection that never declared the version lacks the function the guard calls, so
// the refusal arrives as a "no such function" error.
bool refusedAsAnOlderProgramsWrite(const QSqlError& error, schema::Engine engine)
{
    if (engine == schema::Engine::PostgreSQL)
        return dbengine::isNewerSchemaRefusal(error, true);
    return error.databaseText().contains(QLatin1String("no such function: ") + QLatin1String(schema::kDeclaredVersionFunction));
}

qint32 insertTestRow(const QSqlDatabase& db, const QString& table, const QVariantMap& values)
{
    // A QVariantMap yields keys() and its values in the same key order, so each placeholder binds
    // its own column. For example, {cislo: "R1", id: 5} gives "INSERT INTO t (cislo, id) VALUES
    // (?, ?) RETURNING id".
    QStringList marks;
    for (int i = 0; i < values.size(); ++i)
        marks << QStringLiteral("?");
    const QString sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3) RETURNING id")
                            .arg(table, values.keys().join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
    QSqlQuery q(db);
    EXPECT_TRUE(q.prepare(sql)) << q.lastError().text().toStdString();
    for (const QVariant& v : values)
        q.addBindValue(v);
    EXPECT_TRUE(q.exec()) << q.lastError().text().toStdString();
    // Returns 0 when the insert returned no row.
    return q.next() ? q.value(0).toInt() : 0;
}

QVariant scalarOf(const QSqlDatabase& db, const QString& sql, const QVariantList& values)
{
    QSqlQuery q(db);
    EXPECT_TRUE(q.prepare(sql)) << q.lastError().text().toStdString();
    for (const QVariant& v : values)
        q.addBindValue(v);
    EXPECT_TRUE(q.exec()) << q.lastError().text().toStdString();
    return q.next() ? q.value(0) : QVariant();
}

void executeOn(const QSqlDatabase& db, const QString& sql, const QVariantList& values)
{
    QSqlQuery q(db);
    EXPECT_TRUE(q.prepare(sql)) << q.lastError().text().toStdString();
    for (const QVariant& v : values)
        q.addBindValue(v);
    EXPECT_TRUE(q.exec()) << q.lastError().text().toStdString();
}

QStringList keysGivenOutBy(const QSqlDatabase& db, schema::Engine engine)
{
    QStringList keys;
    QSqlQuery q(db);
    // The server's keys are the identity columns of the current schema.
    if (engine == schema::Engine::PostgreSQL) {
        EXPECT_TRUE(q.exec(QStringLiteral("SELECT table_name, column_name FROM information_schema.columns "
                                          "WHERE table_schema = current_schema() AND is_identity = 'YES'")));
        while (q.next())
            keys << q.value(0).toString() + u'.' + q.value(1).toString();
    } else {
        EXPECT_TRUE(q.exec(QStringLiteral("SELECT name, sql FROM sqlite_schema WHERE type = 'table'")));
        // SQLite keeps each table's CREATE text, so a table counts when that text contains
        // AUTOINCREMENT. The key named is the first field of its primary index.
        while (q.next())
            if (q.value(1).toString().contains(QLatin1String("AUTOINCREMENT"), Qt::CaseInsensitive))
                keys << q.value(0).toString() + u'.' + db.primaryIndex(q.value(0).toString()).fieldName(0);
    }
    // Sorting makes the lists from both engines comparable item by item.
    keys.sort();
    return keys;
}
