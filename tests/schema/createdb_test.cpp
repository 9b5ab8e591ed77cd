#include "database/schema/Schema.h"
#include "support/TempFolder.h"

#include <QCryptographicHash>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <gtest/gtest.h>

namespace {

int runCreatedb(const QString& target)
{
    QProcess process;
    process.start(QStringLiteral(REVIZE_CREATEDB), {target});
    if (!process.waitForFinished(60000))
        return -1;
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

QByteArray fileHash(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

TEST(CreateDb, MakesAnEmptyDatabaseWithSchemaAndSeed)
{
    TempFolder folder;
    const QString path = folder.file(QStringLiteral("revize.db"));
    ASSERT_EQ(runCreatedb(path), 0);
    ASSERT_TRUE(QFile::exists(path));
    EXPECT_FALSE(QFile::exists(path + QStringLiteral(".part")));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("createdb_check"));
        db.setDatabaseName(path);
        ASSERT_TRUE(db.open());
        EXPECT_TRUE(schema::hasOurSchema(db));
        QSqlQuery query(db);
        ASSERT_TRUE(query.exec(QStringLiteral("SELECT count(*) FROM firma")) && query.next());
        EXPECT_EQ(query.value(0).toInt(), 1);
        ASSERT_TRUE(query.exec(QStringLiteral("SELECT count(*) FROM revize")) && query.next());
        EXPECT_EQ(query.value(0).toInt(), 0);
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("createdb_check"));
}

TEST(CreateDb, NeverOverwritesAnExistingFile)
{
    TempFolder folder;
    const QString path = folder.file(QStringLiteral("revize.db"));
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("data of a user");
    }
    const QByteArray before = fileHash(path);
    EXPECT_NE(runCreatedb(path), 0);
    EXPECT_EQ(fileHash(path), before);
}

TEST(CreateDb, FailureLeavesNoFile)
{
    TempFolder folder;
    const QString path = folder.file(QStringLiteral("missing-folder/revize.db"));
    EXPECT_NE(runCreatedb(path), 0);
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_FALSE(QFile::exists(path + QStringLiteral(".part")));
}

}  // namespace
