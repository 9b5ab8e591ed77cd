#pragma once
#include <QDialog>

class QLabel;
class QPushButton;

namespace kalmiset {
struct Prerequisites;
}

// The result of the prerequisites check: one row per requirement, the verdict, help and OK.
class frmPozadavkyNainstalaci : public QDialog {
    Q_OBJECT
public:
    explicit frmPozadavkyNainstalaci(QWidget* parent = nullptr);

    void showResult(const kalmiset::Prerequisites& result);
    void Command1_Click();

    QLabel* Label3 = nullptr;
    QLabel* S = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label5 = nullptr;
    QLabel* lblIE = nullptr;        // the embedded engine's state
    QLabel* Label2 = nullptr;
    QLabel* Label6 = nullptr;
    QLabel* lblKlient = nullptr;    // the network client's state
    QLabel* lblVysledekOK = nullptr;
    QLabel* lblVysledekKO = nullptr;
    QPushButton* Command1 = nullptr;
    QPushButton* OKButton = nullptr;
};

inline constexpr char kRequirementNotesFile[] = "Pozadavky.rtf";
