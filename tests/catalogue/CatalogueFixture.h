#pragma once
#include "core/catalogue/Catalogue.h"
#include "support/TempFolder.h"
#include "support/TestDatabase.h"

#include <QDateTime>
#include <QVariantMap>
#include <gtest/gtest.h>
#include <optional>

// A column's values, row by row, as text.
QStringList column(data::Recordset& rs, const QString& field);

// A fresh database revize on one engine, with DE1 opened on it through the catalogue's own
// connection path and a counting program-end hook.
class CatalogueTest : public ::testing::TestWithParam<schema::Engine> {
protected:
    void SetUp() override;
    void TearDown() override;

    schema::Engine engine() const { return GetParam(); }
    TestDatabase& database() { return *database_; }
    QSqlDatabase db() { return database_->db(); }   // the test's own connection
    dbengine::ConnectionSettings settings() const;

    // Inserts a row over the test's own connection and returns its new id.
    qint32 add(const QString& table, const QVariantMap& values);
    QVariant valueOf(const QString& sql, const QVariantList& values = {});
    // The values of a recordset's field, row by row, as texts.
    static QStringList column(data::Recordset& rs, const QString& field);

    // Data for the tests: operator, centre, vessel, space, inspection.
    qint32 addOperator(const QString& name);
    qint32 addCentre(qint32 operatorId, const QString& name);
    qint32 addVessel(qint32 centreId, const QString& name);
    qint32 addSpace(qint32 vesselId, const QString& name);
    qint32 addInspection(qint32 spaceId, const QString& number, double price = 0);

    // Makes the catalogue's connection stop answering, as a dropped server would.
    void loseConnection();

    int endCalls = 0;
    TempFolder folder;

private:
    std::optional<TestDatabase> database_;
};
