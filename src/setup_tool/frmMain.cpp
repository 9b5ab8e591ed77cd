/*
 * Builds the wizard's folder step: it offers the volumes an install can go to, proposes a folder
 * below the home, shows required and free space for the chosen volume, and takes the folder that
 * holds the setup program. Form_Load fills the fields before the signals are connected. Continue
 * first checks space, then stores the server folder and install source in Module1() for the finish
 * step, and moves on only when the source holds the setup program.
 */
#include "frmMain.h"

#include "InstallSteps.h"
#include "KalmisetModule.h"
#include "frmFinish.h"
#include "frmStartUp.h"

#include "core/Common.h"
#include "platform/widgets/DialogHooks.h"
#include "platform/Twips.h"

#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QStyle>

namespace kalmiset {

namespace {

const QString kCannotGoOn = QStringLiteral("Instalace nemůže pokračovat");

QLabel* label(QWidget* parent, const QString& text, const QRect& place)
{
    auto* l = new QLabel(text, parent);
    l->setGeometry(place);
    return l;
}

// Value labels share a 12-point font and are centred vertically, with the horizontal alignment
// given per column.
QLabel* valueLabel(QWidget* parent, const QString& name, const QRect& place, Qt::Alignment alignment)
{
    QLabel* l = label(parent, QString(), place);
    l->setObjectName(name);
    l->setAlignment(alignment | Qt::AlignVCenter);
    QFont f = l->font();
    f.setPointSize(12);
    l->setFont(f);
    return l;
}

// The whole number a caption starts with; 0 when it starts with none.
int leadingNumber(const QString& caption)
{
    // Leading whitespace is skipped: "  512 MB" gives 512, while "abc" or an empty text gives 0.
    static const QRegularExpression kDigits(QStringLiteral("^\\s*(\\d+)"));
    const QRegularExpressionMatch m = kDigits.match(caption);
    return m.hasMatch() ? m.captured(1).toInt() : 0;
}

}  // namespace

frmMain::frmMain(QWidget* parent) : WizardWindow(QStringLiteral("frmMain"), parent)
{
    setFixedSize(twips::toPixels(6000), twips::toPixels(4560));

    Frame1 = new QGroupBox(QStringLiteral(" Cesta pro instalaci: "), this);
    Frame1->setGeometry(twips::rect(120, 120, 5760, 2520));
    Label4 = label(Frame1, QStringLiteral("Disk"), twips::rect(240, 300, 1200, 255));
    drvServer = new QComboBox(Frame1);
    drvServer->setObjectName(QStringLiteral("drvServer"));
    drvServer->setGeometry(twips::rect(240, 570, 2040, 330));
    Label5 = label(Frame1, QStringLiteral("Složka"), twips::rect(2400, 300, 1200, 255));
    txtServerDir = new QLineEdit(Frame1);
    txtServerDir->setObjectName(QStringLiteral("txtServerDir"));
    txtServerDir->setGeometry(twips::rect(2400, 570, 3180, 330));
    Label6 = label(Frame1, QStringLiteral("Místo na disku:"), twips::rect(240, 1080, 2400, 255));
    Label7 = label(Frame1, QStringLiteral("Disk"), twips::rect(240, 1440, 2280, 255));
    Label8 = label(Frame1, QStringLiteral("Požadováno (MB)"), twips::rect(2640, 1440, 1440, 255));
    Label9 = label(Frame1, QStringLiteral("Volné (MB)"), twips::rect(4200, 1440, 1380, 255));
    for (QLabel* l : {Label7, Label8, Label9})
        l->setAlignment(Qt::AlignCenter);
    lblDrive = valueLabel(Frame1, QStringLiteral("lblDrive"), twips::rect(240, 1740, 2280, 375), Qt::AlignHCenter);
    lblReqd = valueLabel(Frame1, QStringLiteral("lblReqd"), twips::rect(2640, 1740, 1440, 375), Qt::AlignRight);
    lblAvail = valueLabel(Frame1, QStringLiteral("lblAvail"), twips::rect(4200, 1740, 1380, 375), Qt::AlignRight);

    Label1 = label(this, QStringLiteral("Cesta k instalačnímu souboru MSDE:"), twips::rect(120, 2790, 5000, 255));
    txtArchiv = new QLineEdit(this);
    txtArchiv->setObjectName(QStringLiteral("txtArchiv"));
    txtArchiv->setGeometry(twips::rect(120, 3060, 5280, 330));
    txtArchiv->setEnabled(false);
    Command4 = new QPushButton(this);
    Command4->setObjectName(QStringLiteral("Command4"));
    Command4->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
    Command4->setGeometry(twips::rect(5460, 3060, 420, 330));
    cmdExit = new QPushButton(QStringLiteral("< &Zpět"), this);
    cmdExit->setGeometry(twips::rect(120, 3960, 1500, 435));
    cmdInstall = new QPushButton(QStringLiteral("&Pokračovat >"), this);
    cmdInstall->setGeometry(twips::rect(4380, 3960, 1500, 435));
    for (QPushButton* b : {Command4, cmdExit, cmdInstall})
        b->setAutoDefault(false);

    // Form_Load runs before the connects, so choosing the volume there does not fire
    // drvServer_Change; it calls drvServer_Change itself instead.
    Form_Load();

    connect(drvServer, &QComboBox::currentIndexChanged, this, &frmMain::drvServer_Change);
    connect(Command4, &QPushButton::clicked, this, &frmMain::Command4_Click);
    connect(cmdExit, &QPushButton::clicked, this, &frmMain::cmdExit_Click);
    connect(cmdInstall, &QPushButton::clicked, this, &frmMain::cmdInstall_Click);
}

// The home's volume is chosen, the folder proposed below the home.
void frmMain::Form_Load()
{
    const QStringList volumes = installableVolumes();
    drvServer->addItems(volumes);
    const QString home = QDir::homePath();
    // When no listed volume holds the home, no index is set and the folder field becomes just
    // "/msde".
    const QString volume = volumeHolding(volumes, home);
    if (!volume.isEmpty())
        drvServer->setCurrentIndex(int(volumes.indexOf(volume)));
    txtServerDir->setText((volume.isEmpty() ? QString() : folderBelowMount(volume, home)) + QStringLiteral("/msde"));
    drvServer_Change();
    if (!Module1().sInstallSource.isEmpty())
        txtArchiv->setText(Module1().sInstallSource);
}

void frmMain::drvServer_Change()
{
    const QString volume = drvServer->currentText();
    lblDrive->setText(volume);
    lblReqd->setText(QString::number(kRequiredMB));
    // An empty volume name, as when no volume is listed, shows 0 free MB without a query.
    lblAvail->setText(QString::number(volume.isEmpty() ? 0 : VolneMistoMB(volume)));
}

void frmMain::Command4_Click()
{
    QString chosen = Vyber_slozku(this);
    if (chosen.isEmpty())
        return;
    // A chosen path longer than one character loses its last character, so "/media/cd/" becomes
    // "/media/cd"; a lone "/" is kept.
    if (chosen.size() > 1)
        chosen.chop(1);
    txtArchiv->setText(chosen);
    Module1().sInstallSource = txtArchiv->text();
}

void frmMain::cmdInstall_Click()
{
    // Both labels are compared as whole numbers. With 600 required and 512 free, 600 > 512 blocks
    // the step. A free figure that starts with no number reads as 0 and blocks any positive
    // requirement.
    if (leadingNumber(lblReqd->text()) > leadingNumber(lblAvail->text())) {
        dialogs::MsgBox(QStringLiteral("Na vybrané jednotce není dostatek místa pro instalaci.\nZvolte jinou jednotku nebo "
                                       "uvolněte potřebné místo."),
                        dialogs::vbExclamation, kCannotGoOn);
        return;
    }
    Module1State& m = Module1();
    // The server folder and source are stored before the source is checked, so they stay in
    // Module1() even when the step is refused.
    m.sServerDir = joinMountAndFolder(drvServer->currentText(), txtServerDir->text());
    m.sInstallSource = txtArchiv->text();
    if (findSetupProgram(m.sInstallSource).isEmpty()) {
        dialogs::MsgBox(QStringLiteral("Zadaná složka neobsahuje instalační soubor MSDEx86.exe"), dialogs::vbExclamation,
                        kCannotGoOn);
        return;
    }
    moveTo(finishStep());
}

// Back returns to the start-up step, and the values typed here stay in the fields.
void frmMain::cmdExit_Click() { moveTo(startUpStep()); }

}  // namespace kalmiset
