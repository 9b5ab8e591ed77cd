#pragma once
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
class TabStrip;
}  // namespace data
namespace report {
class ReportPreview;
}

// The operators window "Provozovatelé": operators, the selected operator's centres and,
// on four tabs, the selected centre's contacts, the operator's price list, the centre's
// staff and its responsible person with the inspector.
class frmProvozovatele_new : public QWidget {
    Q_OBJECT
public:
    // The loaded window, or nullptr.
    static frmProvozovatele_new* instance();
    // Loads the window when needed, selects the tab (1 to 4; 0 keeps it), shows it maximized.
    static frmProvozovatele_new* open(frmMain& main, int tab);

    explicit frmProvozovatele_new(frmMain* main, QWidget* parent = nullptr);
    ~frmProvozovatele_new() override;

    // Public procedures.
    void grdProvozovatele_zmena();
    void grdProvozovatele_bezp_vystroj_aktualizuj();

    // Handlers of the design.
    void Form_Load();
    void grdProvozovatele_RowColChange();
    void grdProvozovatele_strediska_RowColChange();
    void Timer1_Timer();
    void grdProvozovatele_HeadClick(int col);
    void grid_MouseUp(data::DataGrid* grid, Qt::MouseButton button, const QPoint& globalPos);
    void TabStrip1_Click();
    void Command2_Click();
    void btnJmendekret_Click();
    void btnObsluhy_Click();
    void btnObsluhy_prezkouseni_Click();

    // Hands the window's own selection to aktualni_provozovatel and aktualni_stredisko,
    // after a pending operator change has run.
    void takeOwnSelection();

    // Controls.
    data::DataGrid* grdProvozovatele() const { return grdProvozovatele_; }
    data::DataGrid* grdProvozovatele_strediska() const { return grdStrediska_; }
    data::DataGrid* grdBez_vys_manometr() const { return grdKontakty_; }
    data::DataGrid* grdCenik() const { return grdCenik_; }
    data::DataGrid* grdProvozovatele_obsluhy() const { return grdObsluhy_; }
    data::TabStrip* TabStrip1() const { return tabs_; }
    QFrame* Frame2(int index) const { return pages_.at(index); }
    QFrame* fraNovystroj() const { return novystroj_; }
    QLabel* Label3(int index) const;
    CentrePersonPage* personPage() const { return person_; }
    QLineEdit* txtOsobazodp(int index) const;
    data::DataCombo* cmbRevizak() const;
    QPushButton* Command2() const;
    QPushButton* btnJmendekret() const;
    QPushButton* btnObsluhy() const { return btnObsluhy_; }
    QPushButton* btnObsluhy_prezkouseni() const { return btnPrezkouseni_; }
    QTimer* Timer1() const { return timer_; }

    // True when "Není zadáno žádné středisko" lies in front of the pages.
    bool novystrojInFront() const;
    // The previews the last document button opened, in the order shown.
    QList<QPointer<report::ReportPreview>> lastPreviews() const { return previews_; }

    static constexpr int kClientWidth = 11880, kClientHeight = 7710;

private:
    data::DataGrid* makeGrid(QWidget* parent, const QString& name, const QRect& twipRect);
    QLabel* makeCaption(QWidget* parent, int index, const QString& text, const QRect& twipRect);
    void connectFocusColour(data::DataGrid* grid, int label);
    void rebindCentres();
    void runStaff(const QVariant& keep = {});
    std::shared_ptr<data::Recordset> centres() const;

    frmMain* main_ = nullptr;
    data::DataGrid* grdProvozovatele_ = nullptr;
    data::DataGrid* grdStrediska_ = nullptr;
    data::DataGrid* grdKontakty_ = nullptr;
    data::DataGrid* grdCenik_ = nullptr;
    data::DataGrid* grdObsluhy_ = nullptr;
    data::TabStrip* tabs_ = nullptr;
    QList<QFrame*> pages_;
    QFrame* novystroj_ = nullptr;
    QHash<int, QLabel*> captions_;
    CentrePersonPage* person_ = nullptr;
    QPushButton* btnObsluhy_ = nullptr;
    QPushButton* btnPrezkouseni_ = nullptr;
    QTimer* timer_ = nullptr;
    bool rebindingCentres_ = false;
    QVariant operatorId_;   // the operator the window took in
    QVariant centreId_;     // the centre whose data the pages show
    QList<QPointer<report::ReportPreview>> previews_;
};
