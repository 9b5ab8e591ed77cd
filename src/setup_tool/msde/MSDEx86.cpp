// The engine's setup program: lays out the folders named in its response file, proves that the
// embedded engine works there and records the installed version in the registry store.
// Exit code 0 on success; the code of the failed step otherwise.
#include "setup_tool/InstallSteps.h"

#include "platform/IniFile.h"
#include "platform/Registry.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStringList>

#include <sqlite3.h>

#include <cstdio>

namespace {

enum Exit { Installed = 0, NoResponseFile = 2, NoFolders = 3, FoldersNotCreated = 4, EngineFailed = 5, NotRecorded = 6 };

// The response file follows -f1, as the next argument or joined to it.
QString responseFile(const QStringList& args)
{
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args.at(i);
        if (a.compare(QLatin1String("-f1"), Qt::CaseInsensitive) == 0)
            return i + 1 < args.size() ? args.at(i + 1) : QString();
        if (a.startsWith(QLatin1String("-f1"), Qt::CaseInsensitive))
            return a.mid(3);
    }
    return {};
}

bool execute(sqlite3* db, const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

QString firstText(sqlite3* db, const char* sql)
{
    sqlite3_stmt* stmt = nullptr;
    QString text;
    if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW)
        text = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
    sqlite3_finalize(stmt);
    return text;
}

// Creates a probe database in the folder, writes and reads a row, checks it and removes it.
bool engineWorksIn(const QString& folder)
{
    const QString path = QDir(folder).filePath(QStringLiteral("msde_probe_%1.db").arg(QCoreApplication::applicationPid()));
    QFile::remove(path);
    sqlite3* db = nullptr;
    bool works = sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                                 nullptr)
              == SQLITE_OK;
    works = works && execute(db, "CREATE TABLE probe (id INTEGER PRIMARY KEY, text TEXT NOT NULL)")
         && execute(db, "INSERT INTO probe (text) VALUES ('revize')")
         && firstText(db, "SELECT text FROM probe") == QLatin1String("revize")
         && firstText(db, "PRAGMA integrity_check") == QLatin1String("ok");
    sqlite3_close_v2(db);
    const bool removed = !QFile::exists(path) || QFile::remove(path);
    QFile::remove(path + QStringLiteral("-journal"));
    return works && removed;
}

int install(const QStringList& args)
{
    const QString iss = responseFile(args);
    if (iss.isEmpty() || !QFile::exists(iss))
        return NoResponseFile;
    const QString section = QLatin1String(kalmiset::kSetupSection);
    const QString dir = ini::readValue(iss, section, QStringLiteral("SzDir"), QString());
    const QString dataDir = ini::readValue(iss, section, QStringLiteral("SzDataDir"), QString());
    if (dir.isEmpty() || dataDir.isEmpty())
        return NoFolders;
    if (!QDir().mkpath(dir) || !QDir().mkpath(dataDir))
        return FoldersNotCreated;
    if (!engineWorksIn(dataDir))
        return EngineFailed;
    RegistryStore store(RegistryStore::defaultPath());
    if (!store.setString(RegistryStore::LocalMachine, QLatin1String(kalmiset::kVersionKey), QStringLiteral("CurrentVersion"),
                         QString::fromLatin1(sqlite3_libversion())))
        return NotRecorded;
    return Installed;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int code = install(app.arguments().mid(1));
    if (code != Installed)
        std::fprintf(stderr, "MSDEx86: installation failed (%d)\n", code);
    return code;
}
