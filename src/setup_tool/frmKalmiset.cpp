/*
 * Builds the set-up tool's menu window: seven radio buttons taken from the kActions table, a
 * read-only description box, and Continue and Cancel buttons. Choosing an option, by a click or by
 * a double-click caught in the event filter, shows its description and enables Continue. Continue
 * dispatches the checked option to a kalmiset action. A ProgramEnd thrown by that action ends the
 * program through the same path as Cancel, and ending_ lets that path run endProgram only once.
 */
#include "frmKalmiset.h"

#include "KalmisetModule.h"

#include "platform/Twips.h"

#include <QButtonGroup>
#include <QCloseEvent>
#include <QGroupBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

namespace {

struct Action {
    const char* caption;
    const char* description;
};

// Entry 0 is empty so that options are numbered 1 to 7, matching Option[] and the button group's
// ids. caption and description do no range check, so the index must stay within 0..7.
const Action kActions[8] = {
    {"", ""},
    {"Ověření požadavků pro instalaci MSDE",
     "Ověří se základní požadavky pro instalaci MSDE: zda je k dispozici vestavěné databázové prostředí, a je-li "
     "nastaven síťový SQL Server, zda je nainstalován klient pro připojení k němu."},
    {"Instalace MSDE",
     "Nainstaluje se databázové prostředí MSDE. Po úspěšné instalaci není třeba restartovat počítač."},
    {"Test funkčnosti MSDE", "Otestuje správnou funkčnost databázového prostředí MSDE."},
    {"Připojení databáze aplikace Velun",
     "Připojí databázi Revize aplikace Velun. Vhodné zejména při problémech s instalací MSDE."},
    {"Obnova a zálohování dat aplikace Velun",
     "Obnoví databázi Revize ze záložního souboru nebo provede zálohu dat z aplikace Velun."},
    {"Odinstalování MSDE",
     "Odinstaluje příslušné klíče z registru programu. Vhodné zejména při problémech s instalací MSDE. Pro "
     "korektní odinstalaci MSDE smažte jeho složku."},
    {"Podpora",
     "Zobrazí se informace o nejčastějších problémech s provozem MSDE a možnostmi jejich řešení."},
};

}  // namespace

QString frmKalmiset::caption(int index) { return QString::fromUtf8(kActions[index].caption); }
QString frmKalmiset::description(int index) { return QString::fromUtf8(kActions[index].description); }

frmKalmiset::frmKalmiset(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmKalmiset"));
    setWindowTitle(QStringLiteral("Kalmiset"));
    // The fixed size divides twips by 15 directly: 8100 / 15 = 540 by 5370 / 15 = 358 pixels.
    setFixedSize(8100 / 15, 5370 / 15);

    Frame1 = new QGroupBox(QStringLiteral("Výběr činností: "), this);
    Frame1->setGeometry(twips::rect(120, 120, 4380, 5130));
    auto* group = new QButtonGroup(this);
    for (int i = 1; i <= 7; ++i) {
        Option[i] = new QRadioButton(caption(i), Frame1);
        Option[i]->setObjectName(QStringLiteral("Option%1").arg(i));
        // Each option sits 660 twips below the previous one: option 1 at 360, option 7 at 360 + 6
        // * 660 = 4320.
        Option[i]->setGeometry(twips::rect(90, 360 + (i - 1) * 660, 4245, 495));
        // The filter lets a double-click on an option select it and continue at once.
        Option[i]->installEventFilter(this);
        group->addButton(Option[i], i);
        connect(Option[i], &QRadioButton::clicked, this, [this, i] { OptionClick(i); });
    }
    txtPopis = new QPlainTextEdit(this);
    txtPopis->setObjectName(QStringLiteral("txtPopis"));
    txtPopis->setReadOnly(true);
    txtPopis->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    txtPopis->setGeometry(twips::rect(4620, 240, 3360, 4380));
    Command2 = new QPushButton(QStringLiteral("&Storno"), this);
    Command2->setGeometry(twips::rect(4620, 4800, 1620, 450));
    cmdPokracovat = new QPushButton(QStringLiteral("&Pokračovat"), this);
    cmdPokracovat->setGeometry(twips::rect(6360, 4800, 1620, 450));
    // Continue stays disabled until an option is chosen through OptionClick.
    cmdPokracovat->setEnabled(false);

    connect(Command2, &QPushButton::clicked, this, &frmKalmiset::Command2_Click);
    connect(cmdPokracovat, &QPushButton::clicked, this, &frmKalmiset::cmdPokracovat_Click);
}

void frmKalmiset::OptionClick(int index)
{
    Option[index]->setChecked(true);
    cmdPokracovat->setEnabled(true);
    txtPopis->setPlainText(description(index));
}

int frmKalmiset::selectedOption() const
{
    for (int i = 1; i <= 7; ++i) {
        if (Option[i]->isChecked())
            return i;
    }
    return 0;
}

void frmKalmiset::cmdPokracovat_Click()
{
    try {
        // Option 1 is handled last in the switch although it is the first menu item; 0, meaning
        // nothing is checked, does nothing.
        switch (selectedOption()) {
        case 2: kalmiset::ZobrazInstalaci(); break;
        case 3: kalmiset::TestMSDE(); break;
        case 4: kalmiset::PripojDatabazi(); break;
        case 5: kalmiset::ZobrazZalohovani(); break;
        case 6: kalmiset::ZobrazOdinstalaci(); break;
        case 7: kalmiset::ZobrazPodporu(); break;
        case 1: kalmiset::OverPozadavky(); break;
        default: break;
        }
    } catch (const kalmiset::ProgramEnd&) {
        Command2_Click();
    }
}

void frmKalmiset::Command2_Click()
{
    // Every call after the first returns at once, so a closeEvent arriving after Cancel does not
    // call endProgram again.
    if (ending_)
        return;
    ending_ = true;
    kalmiset::endProgram();
}

void frmKalmiset::closeEvent(QCloseEvent* event)
{
    Command2_Click();
    event->accept();
}

bool frmKalmiset::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonDblClick) {
        for (int i = 1; i <= 7; ++i) {
            if (watched == Option[i]) {
                OptionClick(i);
                cmdPokracovat_Click();
                // Returning true consumes the double-click, so the radio button does not handle it
                // as well.
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}
