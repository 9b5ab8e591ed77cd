#pragma once
#include "ArchiveFixture.h"

#include "archive/ArchiveCommands.h"
#include "archive/frmTiskRevizniZpravyzArchivu.h"
#include "core/mainwindow/frmMain.h"
#include "platform/widgets/DataGrid.h"
#include "platform/data/Recordset.h"
#include "support/GridPoints.h"

#include <QAction>
#include <QCoreApplication>
#include <QHeaderView>
#include <QSettings>
#include <QTableView>
#include <QTest>
#include <memory>

// Three printed reports: A, B (printed last) and C (printed first).
class ArchiveWindow : public ArchiveTest {
protected:
    void SetUp() override
    {
        ArchiveTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, folder.file(QStringLiteral("settings")));
        a = addRow("9", "Výchozí revize", "5.3.2026", "Vzdušník", "B-2", "1998", {2026, 3, 1});
        b = addRow("10", "Tlaková zkouška", "12.1.2026", "Akumulátor", "A-1", "2005", {2026, 3, 2});
        c = addRow("2", "Provozní revize", "20.12.2025", "Čistič", "C-3", "1987", {2026, 2, 28});
        main = std::make_unique<frmMain>();
        registerArchive(*main);
        main->show();
    }
    void TearDown() override
    {
        main.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ArchiveTest::TearDown();
    }

    qint32 addRow(const char* number, const char* kind, const char* date, const char* name, const char* serial,
                  const char* year, QDate printed)
    {
        return addArchiveRow({{QStringLiteral("lblRevizeCislo"), QString::fromUtf8(number)},
                              {QStringLiteral("DruhRevize"), QString::fromUtf8(kind)},
                              {QStringLiteral("lblRevizeDne"), QString::fromUtf8(date)},
                              {QStringLiteral("lblNazevTNS"), QString::fromUtf8(name)},
                              {QStringLiteral("lblTNSVyrCis"), QString::fromUtf8(serial)},
                              {QStringLiteral("lblTNSRokVyr"), QString::fromUtf8(year)}},
                             QDateTime(printed, QTime(9, 0)));
    }

    frmTiskRevizniZpravyzArchivu* openWindow()
    {
        main->action(QStringLiteral("mnuArchiv_vytisknutych"))->trigger();
        return frmTiskRevizniZpravyzArchivu::instance();
    }

    // The ids of the rows as the grid lists them.
    static QList<qint32> idsInView(frmTiskRevizniZpravyzArchivu* w)
    {
        QList<qint32> ids;
        const auto rs = w->grdSeznam()->recordset();
        for (int row = 0; row < rs->RecordCount(); ++row)
            ids << rs->valueAt(row, rs->columnIndex(QStringLiteral("id"))).toInt();
        return ids;
    }

    static qint32 currentId(frmTiskRevizniZpravyzArchivu* w)
    {
        return w->grdSeznam()->recordset()->field(QStringLiteral("id")).toInt();
    }

    // Where the cell of the row of id in a column is, on the grid's viewport.
    static QPoint cellOf(frmTiskRevizniZpravyzArchivu* w, qint32 id, int column)
    {
        return gridpoints::cell(w->grdSeznam(), int(idsInView(w).indexOf(id)), column);
    }

    // Where the row selector of the row of id is, on the selectors' viewport.
    static QPoint selectorOf(frmTiskRevizniZpravyzArchivu* w, qint32 id)
    {
        return gridpoints::selector(w->grdSeznam(), int(idsInView(w).indexOf(id)));
    }

    // Selects the rows of these ids as the user would, with a click and Ctrl-clicks on their
    // row selectors.
    static void select(frmTiskRevizniZpravyzArchivu* w, const QList<qint32>& ids)
    {
        QWidget* selectors = w->grdSeznam()->view()->verticalHeader()->viewport();
        bool first = true;
        for (qint32 id : ids) {
            QTest::mouseClick(selectors, Qt::LeftButton, first ? Qt::NoModifier : Qt::ControlModifier, selectorOf(w, id));
            first = false;
        }
    }

    qint32 a = 0, b = 0, c = 0;
    std::unique_ptr<frmMain> main;
};
