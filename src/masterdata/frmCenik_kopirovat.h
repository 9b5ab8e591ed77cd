#pragma once
#include <QDialog>

class QPushButton;
namespace data {
class DataCombo;
}

// Replaces a chosen operator's price list by a copy of the template or of the current
// operator's list, as editace_vzoroveho_ceniku said when the window opened.
class frmCenik_kopirovat : public QDialog {
    Q_OBJECT
public:
    explicit frmCenik_kopirovat(QWidget* parent = nullptr);

    void Form_Load();
    void cmdKopirovat_Click();

    data::DataCombo* cmbProvozovatel() const { return combo_; }
    QPushButton* cmdKopirovat() const { return button_; }
    // The list copied: 0 the template, else an operator; -1 when no operator was selected.
    qint32 source() const { return source_; }

    static constexpr qint32 kNoSource = -1;

private:
    data::DataCombo* combo_ = nullptr;
    QPushButton* button_ = nullptr;
    qint32 source_ = kNoSource;
};

namespace masterdata {

// The main window's "Kopírovat ceník": the copy window, modal; then the operators window,
// when it is open, takes in its operator again.
void mnuCenik_kopirovat_Click();

}  // namespace masterdata
