#pragma once
#include "Wizard.h"

class QLabel;
class QProgressBar;

namespace kalmiset {

// Shown while the engine's setup runs; a busy bar stands in for the animation.
class frmInstall : public WizardWindow {
    Q_OBJECT
public:
    explicit frmInstall(QWidget* parent = nullptr);

    void startAnimation();
    void stopAnimation();

    QLabel* Image1 = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QProgressBar* Animation1 = nullptr;
};

}  // namespace kalmiset
