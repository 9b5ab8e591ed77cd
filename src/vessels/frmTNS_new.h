#pragma once
#include "core/faces/MasterdataFaces.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QVariant>
#include <QWidget>
#include <memory>

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;
class CentrePersonPage;
class frmMain;
namespace data {
class DataCombo;
class DataGrid;
class Recordset;
class StatusBar;
class TabStrip;
}  // namespace data

// The register window "TNS": one centre's vessels, the selected vessel's pressure spaces and,
// on five tabs, the selected space's equipment, accessories, dates and periods, the centre's
// staff and its responsible person with the inspector.
//
// The vessel, space and part lists are recordsets shared with other windows. The window keeps
// its own centre, vessel and space ids; before any key or popup command and on activation it
// takes its own lists back (running them again when another window ran them for others) and
// hands its ids to the program-wide ones.
class frmTNS_new : public QWidget, public faces::RegisterStaffGrids {
    Q_OBJECT
public:
    // The loaded window, or nullptr.
    static frmTNS_new* instance();
    // Loads the window when needed (its opening asks for the centre) and shows it, maximized
    // or in the normal state.
    static frmTNS_new* open(frmMain& main, bool maximized);

    // The register itself, or the read-only copy inside the vessel picker: it lists the
    // vessels of cilove_stredisko, stores nothing and raises no command.
    enum class Role { Register, Picker };
    explicit frmTNS_new(frmMain* main, QWidget* parent = nullptr, Role role = Role::Register);
    ~frmTNS_new() override;

    // Public procedures.
    void grdTNS_zmena();
    void grdTNS_bezp_vystroj_aktualizuj();
    void Aktualizuj_zkousky();

    // Handlers of the design.
    void Form_Load();
    void grdTNS_RowColChange();
    void Timer1_Timer();
    void grdTNS_prostory_RowColChange();
    void TabStrip1_Click();
    void grdTNS_HeadClick(int col);
    void grid_GotFocus(data::DataGrid* grid);
    void grid_LostFocus(data::DataGrid* grid);
    void grid_KeyDown(data::DataGrid* grid, int keyCode, Qt::KeyboardModifiers shift);
    void grid_MouseUp(data::DataGrid* grid, Qt::MouseButton button, const QPoint& globalPos);
    void Command1_Click();   // "Uložit změny" of the dates and periods
    void Command2_Click();   // "Uložit změny" of the responsible person and inspector
    void btnJmendekret_Click();
    void btnObsluhy_Click();
    void btnObsluhy_prezkouseni_Click();
    void Form_Activate();
    void Form_Deactivate();

    // Makes the centre the window's own and lists its vessels (after a move or copy, or to
    // take the own list back from a wizard), standing on the vessel shown when the centre lists
    // it; the vessel change follows after the delay.
    void showCentre(qint32 centre);

    // After a dialog changed the vessel's spaces or parts: reads the vessel again and returns
    // to the space it stood on (by its id), with the spaces caption counting three and more.
    void refreshKeepingSpace();

    // Runs a pending vessel change, takes the window's own lists back and hands its centre,
    // operator, vessel and space to the program-wide ids.
    void takeOwnSelection();

    // The window's own selection (0: none).
    qint32 centre() const { return centreId_; }
    qint32 vessel() const { return vesselId_; }
    qint32 space() const { return spaceId_; }
    bool stredisko_nevybrano() const { return strediskoNevybrano_; }

    // faces::RegisterStaffGrids
    data::DataGrid* grdTNSobsluhy() override { return grids_.value(kStaff); }
    data::DataGrid* grdTNS() override { return grids_.value(kVessels); }

    // Controls.
    data::DataGrid* grdTNS_prostory() const { return grids_.value(kSpaces); }
    data::DataGrid* grdBez_vys_manometr() const { return grids_.value(2); }
    data::DataGrid* grdBez_vys_odkalarm() const { return grids_.value(3); }
    data::DataGrid* grdBez_vys_teplomer() const { return grids_.value(4); }
    data::DataGrid* grdBez_vys_pojventil() const { return grids_.value(5); }
    data::DataGrid* grdBez_vys_hladinomer() const { return grids_.value(6); }
    data::DataGrid* grdBez_vys_uzavarm() const { return grids_.value(7); }
    data::DataGrid* grdTNS_prislusenstvi() const { return grids_.value(8); }
    data::DataGrid* grid(int index) const { return grids_.value(index); }
    data::TabStrip* TabStrip1() const { return tabs_; }
    data::StatusBar* sbStatusBar() const { return statusBar_; }
    QFrame* Frame2(int index) const { return pages_.at(index); }
    QFrame* fraNovystroj() const { return novystroj_; }
    QLabel* Label3(int index) const { return captions_.value(index); }
    QLineEdit* txtDatum(int index) const { return dates_.at(index); }   // in the order of the page
    QLineEdit* txtPeriodazkousek(int index) const { return periods_.at(index); }
    CentrePersonPage* personPage() const { return person_; }
    QLineEdit* txtOsobazodp(int index) const;
    data::DataCombo* cmbRevizak() const;
    QPushButton* Command1() const { return command1_; }
    QPushButton* Command2() const;
    QPushButton* btnJmendekret() const;
    QPushButton* btnObsluhy() const { return btnObsluhy_; }
    QPushButton* btnObsluhy_prezkouseni() const { return btnPrezkouseni_; }
    QTimer* Timer1() const { return timer_; }

    // True when "Neexistuje žádný tlakový prostor" lies in front of every shown page.
    bool novystrojInFront() const;
    // The previews the last document button opened, in the order shown.
    faces::CentreDocuments::Previews lastPreviews() const { return previews_; }

    // Grids by index: the vessels, the spaces, the six equipment kinds in the order of the
    // refresh, the accessories and the staff.
    static constexpr int kVessels = 0, kSpaces = 1, kAccessories = 8, kStaff = 9, kGridCount = 10;
    static constexpr int kClientWidth = 11880, kClientHeight = 9240;
    // The picker's window of 8340 twips less its title bar.
    static constexpr int kPickerClientHeight = 8340 - 405;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct GridSpec;
    static const GridSpec& specOf(int index);
    int indexOf(const data::DataGrid* grid) const;

    void buildEquipmentPage(int pageHeight);
    static int shownWidth(int gridIndex);   // twips of a part grid's shown columns
    void buildDatesPage();
    void buildStaffPage(int pageHeight);
    void buildPersonPage();
    data::DataGrid* makeGrid(QWidget* parent, int index, const QRect& twipRect);
    QLabel* makeCaption(QWidget* parent, int index, const QString& text, const QRect& twipRect);

    void runInto(const QString& command, qint32 argument, data::DataGrid* grid);
    void rebind(data::DataGrid* grid, const QString& command);
    void holdOwnList(int gridIndex, qint32 argument, const QVariant& id);
    qint32 ownArgument(int gridIndex) const;
    bool listIsOwn(int gridIndex) const;   // the shared list holds the rows of this window's selection
    void holdOwnSpaces();
    void fillFromCentre(const std::shared_ptr<data::Recordset>& centre);
    void showPage(int tab);
    bool hasRows(int gridIndex) const;
    void showStatusFor(int gridIndex);
    QList<QVariant> shownDatesAndPeriods(const std::shared_ptr<data::Recordset>& spaces) const;

    frmMain* main_ = nullptr;
    Role role_ = Role::Register;
    QList<data::DataGrid*> grids_;
    QHash<int, QVariant> selectedIds_;   // the row each grid last stood on, by its id
    data::TabStrip* tabs_ = nullptr;
    data::StatusBar* statusBar_ = nullptr;
    QList<QFrame*> pages_;
    QFrame* novystroj_ = nullptr;
    QHash<int, QLabel*> captions_;
    QList<QLineEdit*> dates_;
    QList<QLineEdit*> periods_;
    CentrePersonPage* person_ = nullptr;
    QPushButton* command1_ = nullptr;
    QPushButton* btnObsluhy_ = nullptr;
    QPushButton* btnPrezkouseni_ = nullptr;
    QTimer* timer_ = nullptr;
    int rebinding_ = 0;   // above 0 while the window rebinds its own grids

    bool strediskoNevybrano_ = false;
    qint32 centreId_ = 0;
    qint32 operatorId_ = 0;
    qint32 vesselId_ = 0;
    qint32 spaceId_ = 0;
    // The space whose dates and periods the page shows, with the values it was filled from.
    qint32 datesSpaceId_ = 0;
    QList<QVariant> datesShown_;
    faces::CentreDocuments::Previews previews_;
};
