/*
 * Builds the progress window shown while the engine's setup runs; its progress bar serves as an
 * activity indicator that startAnimation and stopAnimation switch on and off.
 */
#include "frmInstall.h"

#include "platform/Twips.h"

#include <QLabel>
#include <QProgressBar>
#include <QStyle>

namespace kalmiset {

frmInstall::frmInstall(QWidget* parent) : WizardWindow(QStringLiteral("frmInstall"), parent)
{
    setFixedSize(twips::toPixels(5520), twips::toPixels(1800));
    Image1 = new QLabel(this);
    Image1->setPixmap(style()->standardIcon(QStyle::SP_DriveHDIcon).pixmap(32, 32));
    Image1->setGeometry(twips::rect(240, 240, 480, 480));
    Label1 = new QLabel(QStringLiteral("Probíhá kopírování souborů MSDE..."), this);
    Label1->setGeometry(twips::rect(960, 240, 4320, 255));
    Label2 = new QLabel(QStringLiteral("(kopírování trvá několik sekund)"), this);
    Label2->setGeometry(twips::rect(960, 540, 4320, 255));
    Animation1 = new QProgressBar(this);
    Animation1->setObjectName(QStringLiteral("Animation1"));
    Animation1->setGeometry(twips::rect(240, 1080, 5040, 300));
    Animation1->setTextVisible(false);
    stopAnimation();
}

// A range of 0 to 0 puts QProgressBar into its busy mode, which moves without showing a value.
void frmInstall::startAnimation() { Animation1->setRange(0, 0); }

// A range of 0 to 1 at value 0 shows an empty, still bar; the constructor calls this so the window
// opens idle.
void frmInstall::stopAnimation()
{
    Animation1->setRange(0, 1);
    Animation1->setValue(0);
}

}  // namespace kalmiset
