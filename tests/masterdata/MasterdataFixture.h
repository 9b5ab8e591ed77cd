#pragma once
#include "core/catalogue/Catalogue.h"
#include "support/ScriptedDialogs.h"
#include "support/TempFolder.h"
#include "support/TestDatabase.h"

#include <QVariantMap>
#include <gtest/gtest.h>
#include <optional>

// A fresh database revize on one engine with DE1 opened on it, the error log in a temporary
// folder and a fixed date.
class MasterdataBase : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    virtual schema::Engine engine() const = 0;
    QSqlDatabase db() { return database_->db(); }
    TestDatabase& database() { return *database_; }
    const dbengine::ConnectionSettings& settings() const { return settings_; }

    qint32 add(const QString& table, const QVariantMap& values);
    QVariant valueOf(const QString& sql, const QVariantList& values = {});
    int count(const QString& table, const QString& where = QStringLiteral("1 = 1"), const QVariantList& values = {});
    void execute(const QString& sql, const QVariantList& values = {});
    // Lets go of the test's own connection, which is another program to the database.
    void closeTestConnections() { database_->closeConnections(); }

    qint32 addOperator(const QString& name);
    qint32 addCentre(qint32 operatorId, const QString& name, const QVariant& inspector = {});
    qint32 addVessel(qint32 centreId, const QString& name);
    qint32 addStaff(qint32 centreId, const QString& surname, const QVariant& lastTraining = {});
    qint32 addContact(qint32 centreId, const QString& name);
    qint32 addInspector(const QString& surname, const QString& name);
    qint32 addTemplateItem(const QString& code, double price);

    // Error-log lines written since the test began (empty when nothing failed).
    QString errorLog() const;

    TempFolder folder;

private:
    std::optional<TestDatabase> database_;
    dbengine::ConnectionSettings settings_;
};

// The same on each engine: INSTANTIATE_TEST_SUITE_P(Engines, X, bothEngines(), engineTestName).
class MasterdataTest : public MasterdataBase, public ::testing::WithParamInterface<schema::Engine> {
protected:
    schema::Engine engine() const override { return GetParam(); }
};
