/*
 * Builds the fixed-size dialog that shows the result of the prerequisites check: two requirement
 * rows, each with a state label, and one of two verdict lines. The constructor places every widget
 * in twips converted to pixels and hides both verdicts. showResult fills the state labels from a
 * Prerequisites and shows exactly one verdict. Call it before the dialog is shown, or both
 * verdicts stay hidden and the states keep their initial lowercase text. Help opens the
 * requirement notes; OK accepts.
 */
#include "frmPozadavkyNainstalaci.h"

#include "KalmisetModule.h"
#include "Prerequisites.h"

#include "platform/Twips.h"

#include <QLabel>
#include <QPushButton>

namespace {

// Maps true to "SPLNĚNO" and false to "NESPLNĚNO"; showResult overwrites the constructor's
// lowercase "splněno" with these.
QString verdict(bool met) { return met ? QStringLiteral("SPLNĚNO") : QStringLiteral("NESPLNĚNO"); }

// Creates a child label with its object name and geometry. For bold it changes a copy of the
// label's font and sets it back, since font() returns a copy.
QLabel* label(QWidget* parent, const QString& name, const QString& text, const QRect& place, bool bold = false)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(name);
    l->setGeometry(place);
    if (bold) {
        QFont f = l->font();
        f.setBold(true);
        l->setFont(f);
    }
    return l;
}

}  // namespace

frmPozadavkyNainstalaci::frmPozadavkyNainstalaci(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmPozadavkyNainstalaci"));
    setWindowTitle(QStringLiteral("Požadavky na instalaci MSDE"));
    // The dialog is 6120 by 2940 twips and fixed in size, so the absolute twips geometry below
    // stays valid.
    setFixedSize(twips::toPixels(6120), twips::toPixels(2940));

    Label3 = label(this, QStringLiteral("Label3"), QStringLiteral("Požadavek"), twips::rect(2160, 240, 2400, 255));
    S = label(this, QStringLiteral("S"), QStringLiteral("Stav"), twips::rect(4800, 240, 1200, 255));
    Label1 = label(this, QStringLiteral("Label1"), QStringLiteral("Databázové prostředí:"),
                   twips::rect(120, 600, 1980, 255), true);
    Label5 = label(this, QStringLiteral("Label5"), QStringLiteral("SQLite 3 (vestavěné)"), twips::rect(2160, 600, 2520, 255));
    lblIE = label(this, QStringLiteral("lblIE"), QStringLiteral("splněno"), twips::rect(4800, 600, 1200, 255));
    Label2 = label(this, QStringLiteral("Label2"), QStringLiteral("Síťový klient:"), twips::rect(120, 960, 1980, 255), true);
    Label6 = label(this, QStringLiteral("Label6"), QStringLiteral("Ovladač PostgreSQL (síť)"), twips::rect(2160, 960, 2520, 255));
    lblKlient = label(this, QStringLiteral("lblKlient"), QStringLiteral("splněno"), twips::rect(4800, 960, 1200, 255));
    lblVysledekOK = label(this, QStringLiteral("lblVysledekOK"),
                          QStringLiteral("Výsledek: Požadavky na instalaci MSDE jsou splněny."),
                          twips::rect(120, 1500, 5880, 255), true);
    // Shares the OK line's position at 1500 twips but is 495 twips tall and wraps, because its
    // longer text needs two lines.
    lblVysledekKO = label(this, QStringLiteral("lblVysledekKO"),
                          QStringLiteral("Výsledek: Požadavky na instalaci MSDE nejsou splněny. Čtěte nápovědu pro "
                                         "získání více informací."),
                          twips::rect(120, 1500, 5880, 495), true);
    lblVysledekKO->setWordWrap(true);
    // Both verdicts stay hidden until showResult picks one.
    lblVysledekOK->hide();
    lblVysledekKO->hide();

    Command1 = new QPushButton(QStringLiteral("&Nápověda"), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command1->setGeometry(twips::rect(120, 2400, 1335, 375));
    // Keeps Help from taking Enter when it has focus, so Enter stays with OK, the default button.
    Command1->setAutoDefault(false);
    OKButton = new QPushButton(QStringLiteral("&OK"), this);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    OKButton->setGeometry(twips::rect(4665, 2400, 1335, 375));
    OKButton->setDefault(true);

    connect(Command1, &QPushButton::clicked, this, &frmPozadavkyNainstalaci::Command1_Click);
    // OK ends the dialog with accept, so exec() returns Accepted.
    connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);
}

void frmPozadavkyNainstalaci::showResult(const kalmiset::Prerequisites& result)
{
    lblIE->setText(verdict(result.engine));
    lblKlient->setText(verdict(result.client));
    // setVisible(met) and setVisible(!met) always leave exactly one verdict visible.
    lblVysledekOK->setVisible(result.met());
    lblVysledekKO->setVisible(!result.met());
}

void frmPozadavkyNainstalaci::Command1_Click()
{
    // Opens the notes file "Pozadavky.rtf" with Qt::ApplicationModal.
    kalmiset::showNotes(QLatin1String(kRequirementNotesFile), Qt::ApplicationModal);
}
