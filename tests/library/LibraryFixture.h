#pragma once
#include "core/catalogue/Catalogue.h"
#include "support/ScriptedDialogs.h"
#include "support/TempFolder.h"
#include "support/TestDatabase.h"

#include <QVariantMap>
#include <gtest/gtest.h>
#include <optional>

// A fresh database revize (schema and seed rows) on one engine with DE1 opened on it and the
// error log in a temporary folder.
class LibraryTest : public ::testing::TestWithParam<schema::Engine> {
protected:
    void SetUp() override;
    void TearDown() override;

    QSqlDatabase db() { return database_->db(); }
    TestDatabase& database() { return *database_; }
    QVariant valueOf(const QString& sql, const QVariantList& values = {});
    int count(const QString& table, const QString& where = QStringLiteral("1 = 1"), const QVariantList& values = {});
    void execute(const QString& sql, const QVariantList& values = {});
    // A question of the bank: circuit flags as given, answer "a".
    qint32 addQuestion(const QString& text, bool staff, const QList<int>& circuits = {}, const QString& spravna = "a");
    // A law (its key is id_zakon); returns its id.
    qint32 addLaw(const QString& rozcleneni, const QString& nadpis, const QVariant& text = {});
    QString errorLog() const;

    TempFolder folder;

private:
    std::optional<TestDatabase> database_;
};
