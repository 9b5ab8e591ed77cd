#include "ReportListFixture.h"

#include "inspections/frmRevize_fakturace.h"

#include <QAction>
#include <QPushButton>

namespace {

using PricingMenu = ReportListTest;

TEST_P(PricingMenu, PricesTheListsSelectionAndReadsTheListAgainAfterTisk)
{
    EXPECT_FALSE(main->inertItems().contains(QStringLiteral("mnuRevize_fakturace")));
    const qint32 r1 = report(QStringLiteral("R1"));
    report(QStringLiteral("R2"));
    const qint32 r3 = report(QStringLiteral("R3"));
    main->mnuTNSrevize_Click();
    moveToRow(2);
    const qint64 before = currentId();
    const auto rs = list();
    QList<int> chosen;
    for (int row = 0; row < rs->RecordCount(); ++row)
        if (rs->valueAt(row, rs->columnIndex(QStringLiteral("cislo"))).toString() != QStringLiteral("R2"))
            chosen << rs->bookmarkAt(row);
    window()->grdRevize()->setSelBookmarks(chosen);

    ScriptedDialogs dialogs;
    QList<qint32> priced;
    dialogs.answerExec([&](QDialog* d) {
        auto* w = qobject_cast<frmRevize_fakturace*>(d);
        EXPECT_NE(w, nullptr);
        if (!w)
            return 0;
        const auto selection = w->grdRevize()->recordset();
        for (int row = 0; row < selection->RecordCount(); ++row)
            priced << selection->valueAt(row, selection->columnIndex(QStringLiteral("id"))).toInt();
        w->Command1(0)->click();
        return int(d->result());
    });
    main->action(QStringLiteral("mnuRevize_fakturace"))->trigger();
    EXPECT_EQ(dialogs.remaining(), 0);
    EXPECT_EQ(priced, (QList<qint32>{r1, r3}));
    EXPECT_EQ(count(QStringLiteral("zjistovaci_protokol")), 1);
    EXPECT_EQ(count(QStringLiteral("zjistovaci_protokol_revize")), 2);
    // The list shows the stamped numbers and stands where it stood.
    EXPECT_EQ(currentId(), before);
    QStringList stamped;
    for (int row = 0; row < rs->RecordCount(); ++row)
        stamped << rs->valueAt(row, rs->columnIndex(QStringLiteral("cislo_zjist_prot"))).toString();
    EXPECT_EQ(stamped.count(QStringLiteral("00000")), 2);
}

TEST_P(PricingMenu, WithoutSelectionAsksToSelectAReport)
{
    report(QStringLiteral("R1"));
    main->mnuTNSrevize_Click();
    window()->grdRevize()->setSelBookmarks({});
    ScriptedDialogs dialogs;
    dialogs.answer(dialogs::vbOK);
    main->action(QStringLiteral("mnuRevize_fakturace"))->trigger();
    EXPECT_EQ(dialogs.messages(),
              QStringList{QStringLiteral("Kliknutím na ukazatel (černá šipka v prvním sloupci tabulky), vyberte alespoň jednu revizi")});
    EXPECT_EQ(count(QStringLiteral("zjistovaci_protokol")), 0);
}

INSTANTIATE_TEST_SUITE_P(Engines, PricingMenu, bothEngines(), engineTestName);

}  // namespace
