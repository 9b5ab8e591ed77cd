/*
 * Runs the wizard's first step, which chooses between a local installation and a client of a
 * network server. No radio button starts checked, so Next stays disabled until one is clicked.
 * lokal_Click and sit_Click enable or disable the server name field and swap two description
 * labels that share one place. cmdNext_Click takes the local path or the client path. The local
 * path records "(local)" and moves to the folder step. The client path checks the name, writes the
 * registry alias and then the ini setting, and ends the wizard. Storno closes without writing
 * anything.
 */
#include "frmStartUp.h"

#include "InstallSteps.h"
#include "KalmisetModule.h"
#include "frmMain.h"

#include "platform/widgets/DialogHooks.h"
#include "platform/Twips.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace kalmiset {

namespace {

// Section and key in the ini file; both paths write ServerName here.
const QString kSqlServer = QStringLiteral("SQLServer");
const QString kServerName = QStringLiteral("ServerName");

// Every description goes in the same rectangle, wrapped and top-aligned, so only visibility
// decides which one the user sees.
QLabel* description(QWidget* parent, const QString& name, const QString& text)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(name);
    l->setWordWrap(true);
    l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    l->setGeometry(twips::rect(240, 2100, 5520, 1440));
    return l;
}

}  // namespace

frmStartUp::frmStartUp(QWidget* parent) : WizardWindow(QStringLiteral("frmStartUp"), parent)
{
    setFixedSize(twips::toPixels(6000), twips::toPixels(4440));

    Frame1 = new QGroupBox(QStringLiteral("Typ instalace:"), this);
    Frame1->setGeometry(twips::rect(120, 120, 5760, 1800));
    // Both radio buttons have Frame1 as parent, so Qt keeps them mutually exclusive.
    lokal = new QRadioButton(QStringLiteral("Lokální (instalovat kompletní MSDE prostředí)"), Frame1);
    lokal->setObjectName(QStringLiteral("lokal"));
    lokal->setGeometry(twips::rect(240, 330, 5400, 300));
    sit = new QRadioButton(QStringLiteral("Síťová (konfigurace klienta)"), Frame1);
    sit->setObjectName(QStringLiteral("sit"));
    sit->setGeometry(twips::rect(240, 720, 5400, 300));
    lblSQLServer = new QLabel(QStringLiteral("Název SQL Serveru:"), Frame1);
    lblSQLServer->setGeometry(twips::rect(600, 1200, 1740, 300));
    txtSQLServer = new QLineEdit(Frame1);
    txtSQLServer->setObjectName(QStringLiteral("txtSQLServer"));
    txtSQLServer->setGeometry(twips::rect(2400, 1170, 3180, 330));

    lblLokal = description(this, QStringLiteral("lblLokal"),
                           QStringLiteral("Tato volba nainstaluje na Váš počítač kompletní databázové prostředí MSDE nutné "
                                          "k provozování aplikace. Je nutná pokud budete Vaší aplikaci provozovat na "
                                          "jediném počítači. Máte-li však instalaci síťovou a tedy ve vaší síti je již "
                                          "zřízen SQL Server MSDE, zvolte síťovou instalaci."));
    lblSit = description(this, QStringLiteral("lblSit"),
                         QStringLiteral("Pokud tuto aplikaci provozujete v síti, kde je již zřízen SQL Server MSDE, zadejte "
                                        "pouze název tohoto SQL Serveru, který je obvykle shodný s názvem počítače, na "
                                        "kterém běží. Neznáte-li jeho jméno, zeptejte se správce sítě."));
    lblSit->hide();   // both share one place: the local text is the one seen before a choice

    cmdStorno = new QPushButton(QStringLiteral("&Storno"), this);
    cmdStorno->setGeometry(twips::rect(120, 3840, 1500, 435));
    cmdNext = new QPushButton(QStringLiteral("&Pokračovat >"), this);
    cmdNext->setGeometry(twips::rect(4380, 3840, 1500, 435));
    // Only lokal_Click or sit_Click enables Next, so cmdNext_Click always finds a checked button.
    cmdNext->setEnabled(false);
    for (QPushButton* b : {cmdStorno, cmdNext})
        b->setAutoDefault(false);

    // clicked fires on the user's click but not on setChecked, so checking a button in code does
    // not update the field or the descriptions.
    connect(lokal, &QRadioButton::clicked, this, &frmStartUp::lokal_Click);
    connect(sit, &QRadioButton::clicked, this, &frmStartUp::sit_Click);
    connect(cmdStorno, &QPushButton::clicked, this, &QWidget::close);
    connect(cmdNext, &QPushButton::clicked, this, &frmStartUp::cmdNext_Click);
}

void frmStartUp::lokal_Click()
{
    // Any name typed earlier stays in the disabled field, but installLocally ignores it.
    txtSQLServer->setEnabled(false);
    lblSQLServer->setEnabled(false);
    lblSit->hide();
    lblLokal->show();
    cmdNext->setEnabled(true);
}

void frmStartUp::sit_Click()
{
    txtSQLServer->setEnabled(true);
    lblSQLServer->setEnabled(true);
    lblSit->show();
    lblLokal->hide();
    cmdNext->setEnabled(true);
    txtSQLServer->setFocus();
}

void frmStartUp::cmdNext_Click()
{
    // With neither button checked nothing happens.
    if (lokal->isChecked())
        installLocally();
    else if (sit->isChecked())
        configureClient();
}

void frmStartUp::installLocally()
{
    const QString local = QStringLiteral("(local)");
    // If the ini write fails, Module1 and the wizard stay on this step unchanged.
    if (!SetIniSetting(kSqlServer, kServerName, local))
        return;
    // Module1 is set only after the ini write succeeds, so the two agree.
    Module1().sServerName = local;
    // The local path goes on to the folder step; the network path never reaches it.
    moveTo(folderStep());
}

// The store is written before Revize.ini: a failed write leaves ServerName as it was.
void frmStartUp::configureClient()
{
    // Surrounding spaces are trimmed, so "  srv  " is stored as "srv" and a name of only spaces
    // counts as empty.
    const QString name = txtSQLServer->text().trimmed();
    if (name.isEmpty()) {
        dialogs::MsgBox(QStringLiteral("Název SQL Serveru je povinný."), dialogs::vbOKOnly, QLatin1String(kTitle));
        return;
    }
    ServerAlias alias = serverAlias(name);
    // On failure the message is shown and the step stays open, so the user can retry.
    if (!ZapisDoRegistru(QLatin1String(kAliasKey), alias.valueName, alias.data)) {
        dialogs::MsgBox(QStringLiteral("Zápis do registru se nezdařil."), dialogs::vbOKOnly, QLatin1String(kTitle));
        return;
    }
    if (!SetIniSetting(kSqlServer, kServerName, name))
        return;
    Module1().sServerName = name;
    // Hides the step before the completion message and then closes it, so the network installation
    // ends here.
    hide();
    dialogs::MsgBox(QStringLiteral("Instalace datového prostředí MSDE je dokončena."), dialogs::vbInformation,
                    QStringLiteral("Síťová instalace"));
    close();
}

}  // namespace kalmiset
