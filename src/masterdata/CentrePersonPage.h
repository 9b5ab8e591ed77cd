#pragma once
#include <QList>
#include <QVariant>
#include <QWidget>

class QLineEdit;
class QPushButton;
namespace data {
class DataCombo;
class Recordset;
}  // namespace data

// The page " Osoby zodpovědné a revizní technici" of the operators window and of the register:
// a centre's responsible person and its inspector, saved with "Uložit změny" onto the centre's
// row. The inspector is held by id: the one stored stays unless the user chose another in the
// box, and one of two inspectors of the same name is told from the other by its row.
class CentrePersonPage : public QWidget {
    Q_OBJECT
public:
    // decreeButton: the object name of "Jmenovací dekret" in the hosting window.
    CentrePersonPage(const QString& decreeButton, QWidget* parent);

    // Runs the inspectors' list again and binds the box to it.
    void readInspectors();
    // Fills the boxes from the current row of a centre record (prijmeni, jmeno, rc, id_revizaka).
    void fill(const data::Recordset& centre);
    // Writes the boxes onto the current row of the centre record and saves it, unless another
    // user changed what the page shows meanwhile: then says so and stores nothing (false).
    bool store(data::Recordset& centre);

    QLineEdit* txtOsobazodp(int index) const { return boxes_.at(index); }
    data::DataCombo* cmbRevizak() const { return cmbRevizak_; }
    QPushButton* btnJmendekret() const { return btnJmendekret_; }
    QPushButton* Command2() const { return command2_; }

private:
    QList<QVariant> storedValues(const data::Recordset& centre) const;
    QVariant inspectorAt(int index) const;
    // The inspector a save stores: the one shown, unless the user changed the box.
    QVariant chosenInspector() const;

    QList<QLineEdit*> boxes_;
    data::DataCombo* cmbRevizak_ = nullptr;
    QPushButton* btnJmendekret_ = nullptr;
    QPushButton* command2_ = nullptr;
    QList<QVariant> shown_;     // prijmeni, jmeno, rc, id_revizaka as the page was filled
    QString shownInspector_;    // the box's text as filled
    QVariant pickedInspector_;  // the id of the entry the user last picked from the list
    QString pickedText_;
};

namespace masterdata {
// Tells the user that another user changed what a window shows: what, then the stored values.
void tellChangedMeanwhile(const QString& what);
}  // namespace masterdata
