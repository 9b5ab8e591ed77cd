/*
 * Builds a dialog that asks for confirmation before removing the engine's keys from the registry
 * store. Command1 removes the keys and reports the result, while Cancel only rejects the dialog.
 */
#include "frmMSDE_Uninst.h"

#include "InstallSteps.h"

#include "platform/widgets/DialogHooks.h"
#include "platform/Twips.h"

#include <QLabel>
#include <QPushButton>

frmMSDE_Uninst::frmMSDE_Uninst(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmMSDE_Uninst"));
    setWindowTitle(QStringLiteral("Odinstalace MSDE z registrů"));
    setFixedSize(twips::toPixels(4680), twips::toPixels(2520));

    Label1 = new QLabel(QStringLiteral("Tato procedura provede odstranění klíčů v registru programu, které se týkají "
                                       "nainstalovaného prostředí MSDE."),
                        this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setWordWrap(true);
    Label1->setGeometry(twips::rect(240, 180, 4200, 735));
    Command1 = new QPushButton(QStringLiteral("Ano, provést odstranění klíčů MSDE"), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command1->setGeometry(twips::rect(600, 1080, 3480, 435));
    Command1->setAutoDefault(false);
    Command2 = new QPushButton(QStringLiteral("&Storno"), this);
    Command2->setObjectName(QStringLiteral("Command2"));
    Command2->setGeometry(twips::rect(600, 1680, 3480, 435));
    Command2->setAutoDefault(false);

    connect(Command1, &QPushButton::clicked, this, &frmMSDE_Uninst::Command1_Click);
    // Cancel maps straight to reject, so no keys are touched.
    connect(Command2, &QPushButton::clicked, this, &QDialog::reject);
}

void frmMSDE_Uninst::Command1_Click()
{
    // Success is told only when neither key is left: a key that never existed counts as removed.
    if (kalmiset::removeEngineKeys())
        dialogs::MsgBox(QStringLiteral("Klíče pro MSDE byly úspěšně odstraněny."), dialogs::vbOKOnly, QStringLiteral("Info"));
    else
        dialogs::MsgBox(QStringLiteral("Klíče pro MSDE se nepodařilo odstranit."), dialogs::vbExclamation, windowTitle());
    // The dialog is accepted whether the removal succeeded or not, so its result does not tell the
    // outcome; the message box is the only report.
    accept();
}
