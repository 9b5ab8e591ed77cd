#pragma once
#include "../masterdata/MasterdataFixture.h"

#include "reports/ReportRecord.h"

#include <QDateTime>
#include <QVariantMap>

namespace report {
class ReportPreview;
struct PageLayout;
}

// A fresh database on one engine with archive rows made by hand.
class ArchiveBase : public MasterdataBase {
protected:
    void TearDown() override;

    // One archive row: the texts of a plain report of the kind, overridden by values (a
    // column name to a value; an invalid QVariant stores Null); returns its id.
    qint32 addArchiveRow(const QVariantMap& values = {}, const QDateTime& printed = QDateTime(QDate(2026, 3, 1), QTime(9, 0)));

    // The open report previews.
    static QList<report::ReportPreview*> previews();
    static void closePreviews();
};

class ArchiveTest : public ArchiveBase, public ::testing::WithParamInterface<schema::Engine> {
protected:
    schema::Engine engine() const override { return GetParam(); }
};

// A plain report's texts, column by column.
reports::ReportRecord plainRecord(const QString& kind = QStringLiteral("Výchozí revize"));

// Where two page models differ ("" when they are the same).
QString differenceOf(const report::PageLayout& a, const report::PageLayout& b);
