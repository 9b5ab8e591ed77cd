#pragma once
#include "masterdata/CentrePersonPage.h"
#include "platform/widgets/DataCombo.h"
#include "platform/data/Recordset.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

// What the user does on the responsible-person page, with real keys and clicks.
namespace personpage {

// What the user does with the inspector box before saving.
enum class Inspector { Untouched, PickOtherOfTheSameName };

// The id of the inspector list entry at a row of the box.
inline qint32 idAt(const data::DataCombo* box, int row)
{
    const auto list = box->rowRecordset();
    return list->valueAt(row, list->columnIndex(QStringLiteral("id"))).toInt();
}

// Retypes the surname; picks by arrow keys the entry of another id than the one shown and the
// same text, when asked; clicks "Uložit změny". Returns the id the box then stands for.
inline qint32 editAndSave(CentrePersonPage& page, const QString& surname, Inspector inspector)
{
    QLineEdit* box = page.txtOsobazodp(0);
    box->setFocus();
    box->selectAll();
    for (const QChar ch : surname)
        QTest::sendKeyEvent(QTest::Click, box, Qt::Key_unknown, QString(ch), Qt::NoModifier);
    data::DataCombo* combo = page.cmbRevizak();
    qint32 chosen = combo->currentIndex() >= 0 ? idAt(combo, combo->currentIndex()) : 0;
    if (inspector == Inspector::PickOtherOfTheSameName) {
        int target = -1;
        for (int row = 0; row < combo->count(); ++row) {
            if (combo->itemText(row) == combo->Text() && idAt(combo, row) != chosen)
                target = row;
        }
        combo->setFocus();
        for (int step = 0; target >= 0 && combo->currentIndex() != target && step < combo->count(); ++step)
            QTest::keyClick(combo, combo->currentIndex() < target ? Qt::Key_Down : Qt::Key_Up);
        chosen = idAt(combo, combo->currentIndex());
    }
    QTest::mouseClick(page.Command2(), Qt::LeftButton);
    return chosen;
}

// A fixture over Base (a MasterdataBase whose window shows the page) for a centre whose
// inspector shares the name "Kovář Jan" with another, first or twin.
template <class Base>
class On : public Base {
protected:
    // Retypes the surname as "Malá", treats the inspector box as asked and saves the page of the
    // centre; checks that the surname and the inspector meant (the stored one, or the other of
    // the name when the user picked it) are stored. Returns that inspector.
    qint32 saveAndCheck(CentrePersonPage& page, qint32 centre, Inspector inspector, qint32 stored, qint32 first,
                        qint32 twin)
    {
        const qint32 chosen = editAndSave(page, QStringLiteral("Malá"), inspector);
        EXPECT_TRUE(this->errorLog().isEmpty()) << this->errorLog().toStdString();
        EXPECT_EQ(this->valueOf(QStringLiteral("SELECT prijmeni FROM strediska WHERE id = ?"), {centre}).toString(),
                  QStringLiteral("Malá"));
        const qint32 expected = inspector == Inspector::Untouched ? stored : (stored == twin ? first : twin);
        EXPECT_EQ(chosen, expected);
        EXPECT_EQ(this->valueOf(QStringLiteral("SELECT id_revizaka FROM strediska WHERE id = ?"), {centre}).toInt(),
                  expected);
        return expected;
    }
};

}  // namespace personpage
