/*
 * An edit dialog for the operating staff of the current centre. It builds labelled boxes, one
 * multi-line box and four date boxes, each registered with its column through addBox. The
 * EditRecord reads sqlObsluhy_podle_strediska for the current centre and writes id_strediska only
 * on an add. Its grid comes from the TNS register when otevrena_TNS is set and from the operators
 * window otherwise. The last-training box is watched for losing focus, and it then proposes the
 * next-training date.
 */
#include "frmObsluhy.h"

#include "core/StaffDates.h"
#include "frmProvozovatele_new.h"
#include "core/Module1.h"
#include "core/faces/MasterdataFaces.h"
#include "platform/Twips.h"
#include "platform/widgets/DataGrid.h"
#include "platform/data/Recordset.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>

frmObsluhy& frmObsluhy::instance()
{
    return editdialog::dialogInstance<frmObsluhy>();
}

frmObsluhy::frmObsluhy(QWidget* parent) : EditDialog(QStringLiteral("frmObsluhy"), parent)
{
    resize(twips::toPixels(6885), twips::toPixels(5895));
    auto* grid = new QGridLayout(this);
    int row = 0;
    // A maxLength of 0 leaves the box's default limit. A positive cut is passed to addBox both as
    // the length and as its flag; only the surname uses it (50).
    const auto line = [&](const char* label, const char* name, const char* column, int maxLength, int width,
                          bool date = false, int cut = 0) {
        auto* box = new QLineEdit(this);
        box->setObjectName(QString::fromLatin1(name));
        if (maxLength > 0)
            box->setMaxLength(maxLength);
        box->setFixedWidth(twips::toPixels(width));
        grid->addWidget(new QLabel(QString::fromUtf8(label), this), row, 0, Qt::AlignRight);
        grid->addWidget(box, row++, 1, Qt::AlignLeft);
        addBox({QString::fromLatin1(column), box, QString::fromUtf8(label), cut, cut > 0, date});
        return box;
    };
    line("Příjmení:", "txtPrijmeni", "prijmeni", 50, 2655, false, 50);
    line("Jméno:", "txtJmeno", "jmeno", 50, 2655);
    line("Rodné číslo:", "txtrc", "rc", 15, 1485);
    line("Pracovní zařazení:", "txtprac_zaraz", "prac_zaraz", 50, 3375);
    auto* vyskolen = new QPlainTextEdit(this);
    vyskolen->setObjectName(QStringLiteral("txtvyskolen_pro"));
    vyskolen->setFixedSize(twips::toPixels(3375), twips::toPixels(780));
    vyskolen->setTabChangesFocus(true);   // Tab goes on to the date boxes
    connect(vyskolen, &QPlainTextEdit::textChanged, vyskolen, [vyskolen] {
        // Text past 150 characters is cut back. The textChanged signal raised by the cut then sees
        // at most 150 characters, so it does not loop.
        if (vyskolen->toPlainText().size() > 150)
            vyskolen->setPlainText(vyskolen->toPlainText().left(150));
    });
    grid->addWidget(new QLabel(QStringLiteral("Vyškolen pro:"), this), row, 0, Qt::AlignRight | Qt::AlignTop);
    grid->addWidget(vyskolen, row++, 1, Qt::AlignLeft);
    addBox({QStringLiteral("vyskolen_pro"), vyskolen, QStringLiteral("Vyškolen pro:")});
    // These two boxes are kept for the next-training proposal.
    posl_skoleni_ = line("Poslední školení:", "txtposl_skoleni", "posl_skoleni", 0, 1245, true);
    pristi_skoleni_ = line("Příští školení nejpozději do:", "txtpristi_skoleni", "pristi_skoleni", 0, 1245, true);
    line("Poslední lékařská prohlídka:", "txtposl_lek_prohl", "posl_lek_prohl", 0, 1245, true);
    line("Příští lékařská prohlídka:", "txtpristi_lek_prohl", "pristi_lek_prohl", 0, 1245, true);
    // The dialog itself filters the box's events; see eventFilter.
    posl_skoleni_->installEventFilter(this);

    grid->addLayout(makeButtons(), row, 0, 1, 2);

    editdialog::EditRecord& r = record();
    r.handlerIdentity = QStringLiteral("frmObsluhy.Command1_Click(Index As Integer)");
    r.command = QStringLiteral("sqlObsluhy_podle_strediska");
    r.arguments = [] { return QVariantList{Module1().aktualni_stredisko}; };
    // The parent is written only by an add: an edited member stays with its centre.
    r.writeAddOnly = [](data::Recordset& rs) {
        rs.setField(QStringLiteral("id_strediska"), Module1().aktualni_stredisko);
    };
    // When otevrena_TNS is set, the grid is the TNS staff grid of the register; otherwise it is
    // the operators window's staff grid. It is nullptr when the window it would come from is
    // missing.
    r.grid = []() -> data::DataGrid* {
        if (Module1().otevrena_TNS) {
            faces::RegisterStaffGrids* reg = faces::registerStaffGrids();
            return reg ? reg->grdTNSobsluhy() : nullptr;
        }
        frmProvozovatele_new* w = frmProvozovatele_new::instance();
        return w ? w->grdProvozovatele_obsluhy() : nullptr;
    };
    r.restoreRow = true;
    r.moveLastAfterAdd = false;
    // Nothing is refreshed unless TNS is open, and then only when the register and its TNS grid
    // exist.
    r.refresh = [] {
        if (!Module1().otevrena_TNS)
            return;
        if (faces::RegisterStaffGrids* reg = faces::registerStaffGrids(); reg && reg->grdTNS())
            reg->grdTNS()->Refresh();
    };
}

void frmObsluhy::txtposl_skoleni_LostFocus()
{
    // The next-training box is overwritten only when a proposal comes back, which replaces any
    // typed value.
    if (const auto proposal = staffdates::nextTrainingProposal(posl_skoleni_->text()))
        pristi_skoleni_->setText(*proposal);
}

bool frmObsluhy::eventFilter(QObject* watched, QEvent* event)
{
    // The event is still passed to the base filter, so handling the focus loss does not swallow
    // it.
    if (watched == posl_skoleni_ && event->type() == QEvent::FocusOut)
        txtposl_skoleni_LostFocus();
    return EditDialog::eventFilter(watched, event);
}
