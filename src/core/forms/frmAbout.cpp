/*
 * Builds the modal About box: an icon, the program name in bold, a one-line purpose, the version
 * text and a read-only box with the conditions of use. Every position is given in twips and
 * converted to pixels. showAbout runs the box through the dialog hooks and destroys it when it
 * returns.
 */
#include "frmAbout.h"

#include "platform/widgets/DialogHooks.h"
#include "platform/Twips.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

const char* const frmAbout::kConditionsOfUse =
    "Podmínky používání\n"
    "Program smíte používat na počítačích, pro které jste získali licenci. Nesmíte jej dále "
    "prodávat, pronajímat ani upravovat.\n\n"
    "Program je pomůckou revizního technika: eviduje tlakové nádoby, hlídá termíny revizí a "
    "pomáhá se zápisem a tiskem revizních zpráv. Za obsah revizních zpráv, za správnost "
    "zapsaných údajů a za dodržení předpisů odpovídá vždy revizní technik.\n\n"
    "Záruka\n"
    "Autor zaručuje, že program pracuje tak, jak popisuje jeho dokumentace. Za škody vzniklé "
    "chybným zadáním údajů, ztrátou dat nebo používáním programu v rozporu s dokumentací "
    "neodpovídá. Data pravidelně zálohujte.";

// The fixed-size hint, with only title, system-menu and close flags, keeps the box at the size set
// below without minimize or maximize buttons.
frmAbout::frmAbout(QWidget* owner) : QDialog(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                                                         Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(QStringLiteral("O programu"));
    setModal(true);
    setFixedSize(twips::toPixels(5865), twips::toPixels(3630));

    auto* picIcon = new QLabel(this);
    picIcon->setObjectName(QStringLiteral("picIcon"));
    picIcon->setPixmap(QPixmap(QStringLiteral(":/desktop/02_evidence.png")));
    picIcon->setGeometry(twips::rect(240, 240, 480, 480));

    auto* name = new QLabel(QStringLiteral("VELUN TZ"), this);
    name->setObjectName(QStringLiteral("Label2_0"));
    name->setGeometry(twips::rect(1035, 360, 4140, 195));
    QFont bold = name->font();
    bold.setBold(true);
    name->setFont(bold);

    auto* purpose = new QLabel(QStringLiteral("Informační systém pro revizní techniky tlakových zařízení"), this);
    purpose->setObjectName(QStringLiteral("Label2_1"));
    purpose->setGeometry(twips::rect(1035, 630, 4140, 255));
    // The label grows to its text's size hint when the designed width is too narrow, but never
    // shrinks below the design.
    purpose->resize(qMax(purpose->width(), purpose->sizeHint().width()), purpose->height());

    lblVersion_ = new QLabel(QStringLiteral("Verze"), this);
    lblVersion_->setObjectName(QStringLiteral("lblVersion"));
    lblVersion_->setGeometry(twips::rect(1035, 900, 4095, 225));

    Text1_ = new QPlainTextEdit(this);
    Text1_->setObjectName(QStringLiteral("Text1"));
    Text1_->setGeometry(twips::rect(1035, 1170, 4155, 1725));
    Text1_->setPlainText(QString::fromUtf8(kConditionsOfUse));
    Text1_->setReadOnly(true);
    // With no horizontal scroll bar, the conditions wrap to the box width.
    Text1_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    cmdOK_ = new QPushButton(QStringLiteral("OK"), this);
    cmdOK_->setObjectName(QStringLiteral("cmdOK"));
    cmdOK_->setGeometry(twips::rect(4455, 3015, 795, 345));
    // As default and auto-default button, OK takes Enter wherever the focus is in the dialog.
    cmdOK_->setDefault(true);
    cmdOK_->setAutoDefault(true);
    // Esc rejects the dialog, Enter presses the default button: both unload it.
    connect(cmdOK_, &QPushButton::clicked, this, &QDialog::accept);

    // The design caption "Verze" is replaced by the full version text once the controls exist.
    lblVersion_->setText(versionText());
}

QString frmAbout::versionText()
{
    // For example, major 2, minor 1 and patch 0 give "Verze 2.1.0".
    return QStringLiteral("Verze %1.%2.%3").arg(REVIZE_VERSION_MAJOR).arg(REVIZE_VERSION_MINOR).arg(REVIZE_VERSION_PATCH);
}

void showAbout(QWidget* owner)
{
    // The dialog lives on the stack, so it is destroyed as soon as execModal returns.
    frmAbout about(owner);
    dialogs::execModal(&about);
}
