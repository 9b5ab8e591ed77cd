#pragma once
#include "support/TestDatabase.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTime>

#include <gtest/gtest.h>

#include <unistd.h>

// Backup files as the tests of a restore write them, and the writes of another program over them.

// A custom-format dump of the server database source as file, its rows not compressed, so that a
// test can alter them in place.
inline void writePlainDumpOf(const TestDatabase& source, const QString& file)
{
    const QStringList hostPort = source.serverName().split(QLatin1Char(':'));
    QProcess p;
    p.start(QStringLiteral("pg_dump"),
            {QStringLiteral("--host=") + hostPort.at(0), QStringLiteral("--port=") + hostPort.value(1),
             QStringLiteral("--username=") + source.userName(), QStringLiteral("--format=custom"),
             QStringLiteral("--compress=0"), QStringLiteral("--file=") + file, source.databaseName()});
    ASSERT_TRUE(p.waitForFinished());
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
}

// Writes bytes over file in place, as a program that opens it for writing, writes and syncs; a
// longer file is cut to them.
inline bool writeInPlace(const QString& file, const QByteArray& bytes)
{
    QFile f(file);
    return f.open(QIODevice::ReadWrite) && f.write(bytes) == bytes.size() && f.flush() && f.resize(bytes.size())
           && ::fsync(f.handle()) == 0;
}

// Gives file a modification time long past: a write in place then moves it, however coarse the
// clock's step.
inline bool backdate(const QString& file)
{
    QFile f(file);
    return f.open(QIODevice::ReadWrite)
           && f.setFileTime(QDateTime(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC), QFileDevice::FileModificationTime);
}
