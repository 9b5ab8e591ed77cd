#pragma once
#include "MasterdataFixture.h"

#include <QList>

// A centre with a three-space vessel and the company's report series "RZ"/"00099".
class InspectionTest : public MasterdataTest {
protected:
    void SetUp() override;
    void TearDown() override;

    qint32 addSpace(qint32 vessel, const QString& name);
    void setCounter(const QString& prefix, const QString& counter);
    QString counter();
    // A stored report covering the spaces; its id.
    qint32 addReport(const QString& number, const QString& kind, const QList<qint32>& spaces);
    // Closes the report previews the test left open.
    static void closeReportPreviews();

    qint32 operator_ = 0;
    qint32 centre_ = 0;
    qint32 vessel_ = 0;
    QList<qint32> spaces_;
};
