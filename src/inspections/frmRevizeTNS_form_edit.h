#pragma once
#include "InspectionRecord.h"
#include "core/faces/InspectionFaces.h"

#include <QDialog>
#include <QList>
#include <QVariant>

class QCheckBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
namespace data {
class DataCombo;
class DataGrid;
class TabStrip;
}  // namespace data

// The modal inspection editor: a new report (a provisional row made at opening) or the
// report aktualni_revize, with its kind, operator, centre, vessel and spaces, check dates,
// the three numbered lists and the photos.
class frmRevizeTNS_form_edit : public QDialog, public faces::VesselPickerTarget {
    Q_OBJECT
public:
    enum class Mode { Add, Edit };
    // What a new editor after "Přidat" starts with.
    struct Preset {
        QVariant kind;          // id_revize_druh
        QString operatorName;
        qint32 centre = 0;
    };
    // How the editor ended.
    enum class Ending { Closed, Cancelled, Saved, SavedForPrint, SavedAndNext };

    explicit frmRevizeTNS_form_edit(Mode mode, QWidget* parent = nullptr);
    ~frmRevizeTNS_form_edit() override;

    void Form_Load();
    void applyPreset(const Preset& preset);
    Preset preset() const;
    Ending ending() const { return ending_; }
    qint32 reportId() const { return reportId_; }

    // faces::VesselPickerTarget
    void setVesselBoxes(const QString& nazev, const QString& umisteni, const QString& vyrCislo,
                        const QString& evCislo) override;
    void aktualizuj_specifikaci_tns() override;
    void aktualizuj_prostory_tns() override;

    // Handlers.
    void Command1_Click(int index);   // 0 save, 2 save and print, 1 Storno
    void Command2_Click();            // "Výběr"
    void cmbProvozovatel_Change();
    void cmbStredisko_Change();
    void cmbRevize_druh_Change();
    void spaceChosen(bool bySerial);
    void chkRevize_1_prostor_Click();
    void TabStrip1_Click();
    void cmdPrecislovat_Click();
    void list_OnAddNew(int list, const QString& typed);
    void grdFotodokumentace_DblClick();   // also Enter: the photo dialog
    void Image1_DblClick();               // the viewer     // 0 grdStav, 1 grdVyjadreni, 2 grdDoporuceni

    // Controls.
    QLineEdit* Text1(int index) const;
    QLineEdit* txtRevize(int index) const { return checkDates_.value(index - 3); }
    data::DataCombo* DataCombo1() const { return inspector_; }
    data::DataCombo* cmbRevize_druh() const { return kind_; }
    data::DataCombo* cmbProvozovatel() const { return operator_; }
    data::DataCombo* cmbStredisko() const { return centre_; }
    data::DataCombo* cmbTNS_prostory_nazev() const { return spaceName_; }
    data::DataCombo* cmbTNS_prostory_vyrcislo() const { return spaceSerial_; }
    QLineEdit* cmbTNS() const { return vesselBoxes_.value(0); }
    QLineEdit* cmbTNS_umisteni() const { return vesselBoxes_.value(1); }
    QLineEdit* cmbTNS_vyrcislo() const { return vesselBoxes_.value(2); }
    QLineEdit* cmbTNS_evcislo() const { return vesselBoxes_.value(3); }
    QCheckBox* chkVytisteno() const { return printed_; }
    QCheckBox* chkFakturovano() const { return invoiced_; }
    QCheckBox* chkRevize_1_prostor() const { return oneSpace_; }
    QPushButton* Command1(int index) const { return buttons_.value(index); }
    QPushButton* Command2() const { return picker_; }
    QPushButton* cmdPrecislovat() const { return renumber_; }
    data::DataGrid* grdTNS_prostory() const { return spaceGrid_; }
    data::DataGrid* grdStav() const { return lists_.value(0); }
    data::DataGrid* grdVyjadreni() const { return lists_.value(1); }
    data::DataGrid* grdDoporuceni() const { return lists_.value(2); }
    data::DataGrid* grdFotodokumentace() const { return photos_; }
    QLabel* Image1() const { return image_; }
    data::TabStrip* TabStrip1() const { return tabs_; }
    QWidget* parameterPanel() const { return parameters_; }
    QFrame* spaceGridPanel() const { return gridPanel_; }
    bool parameterPanelInFront() const;

    // The spaces a save now covers, and the one it names.
    QList<qint32> coveredSpaces() const;
    qint32 currentSpace() const { return spaceId_; }

    static constexpr int kWidth = 12000, kHeight = 8535;

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildBasics();
    void buildVessel();
    void buildTabs();
    void loadAdd();
    void loadEdit();
    void fillRowBoxes();
    void showVessel(const QString& operatorName, const QString& centreName, qint32 vessel);
    void showStoredReport();
    int showCoveredSpaces(qint32 space);
    void bindLists();
    void rerunList(int list);
    void clearVessel();
    void clearSpaces();
    void vymaz_parametry_prostoru();
    void zobraz_parametry_prostoru();
    void moveSpaceListTo(qint32 space);
    void showPhoto();
    bool save(bool forPrint);
    void cancel();
    void finish(Ending ending);

    Mode mode_;
    Ending ending_ = Ending::Closed;
    qint32 reportId_ = 0;
    QString proposedNumber_;
    qint32 vesselId_ = 0;
    qint32 spaceId_ = 0;
    QList<qint32> vesselSpaces_;
    QVariant chosenKind_;
    std::optional<inspections::StoredReport> filledFrom_;
    bool finished_ = false;
    int filling_ = 0;   // above 0 while the window fills combos itself

    QList<QLineEdit*> text1_;      // by design index
    QList<int> text1Index_;
    QList<QLineEdit*> checkDates_;
    QList<QLineEdit*> vesselBoxes_;
    data::DataCombo* inspector_ = nullptr;
    data::DataCombo* kind_ = nullptr;
    data::DataCombo* operator_ = nullptr;
    data::DataCombo* centre_ = nullptr;
    data::DataCombo* spaceName_ = nullptr;
    data::DataCombo* spaceSerial_ = nullptr;
    QCheckBox* printed_ = nullptr;
    QCheckBox* invoiced_ = nullptr;
    QCheckBox* oneSpace_ = nullptr;
    QLabel* oneSpaceLabel_ = nullptr;
    QFrame* oneSpacePanel_ = nullptr;
    QWidget* parameters_ = nullptr;
    QFrame* gridPanel_ = nullptr;
    data::DataGrid* spaceGrid_ = nullptr;
    data::TabStrip* tabs_ = nullptr;
    QList<QFrame*> pages_;
    QList<data::DataGrid*> lists_;
    data::DataGrid* photos_ = nullptr;
    QLabel* image_ = nullptr;
    QPushButton* picker_ = nullptr;
    QPushButton* renumber_ = nullptr;
    QList<QPushButton*> buttons_;
};

namespace inspections {

// Opens the editor to add reports: "Přidat" opens a fresh one with kind, operator and centre
// preset until the user ends otherwise; a report saved for printing is printed and, once its
// preview was shown, marked printed.
void addReports();

// Opens the editor on aktualni_revize (the report list's current row).
void editReport();

}  // namespace inspections
