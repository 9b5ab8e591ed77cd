#pragma once
#include "support/TestDatabase.h"

#include <QByteArray>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>

#include <gtest/gtest.h>

// The rows the tests of a backup or restore put into the live data and the backup, and what they
// read back to tell which data a database holds.

inline constexpr int kLiveId = 7770001;
inline const QString kLiveText = QStringLiteral("živá data");
inline constexpr int kBackupId = 990001;

inline void run(const QSqlDatabase& db, const QString& sql)
{
    QSqlQuery q(db);
    ASSERT_TRUE(q.exec(sql)) << sql.toStdString() << ": " << q.lastError().text().toStdString();
}

// The text of the row of texty with id.
inline QString textOf(const QSqlDatabase& db, int id)
{
    return scalarOf(db, QStringLiteral("SELECT text FROM texty WHERE id = ?"), {id}).toString();
}

// The whole content of file; empty when it cannot be read.
inline QByteArray bytesOf(const QString& file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
