#pragma once
#include <QList>
#include <QString>
#include <QWidget>
#include <memory>

class QCheckBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QTimer;
class frmMain;
namespace data {
class DataGrid;
class Recordset;
class StatusBar;
}  // namespace data

// The list of inspection reports over the one shared recordset of sqlRevize_SQL, whose filter
// and sort belong to the recordset, with the detail panel of the current report refreshed
// 250 ms after the last row change, and the popup of report commands.
class frmRevizeTNS_form_new : public QWidget {
    Q_OBJECT
public:
    // The loaded window, or nullptr.
    static frmRevizeTNS_form_new* instance();
    // The window, loaded hidden when it was not.
    static frmRevizeTNS_form_new& form(frmMain& main);
    // Shows the window maximized; a loaded one is brought forward.
    static frmRevizeTNS_form_new& open(frmMain& main);

    explicit frmRevizeTNS_form_new(frmMain* main, QWidget* parent = nullptr);
    ~frmRevizeTNS_form_new() override;

    // Handlers of the design.
    void Form_Load();
    void Form_Activate();
    void grdRevize_RowColChange();
    void Timer1_Timer();
    void grdRevize_zmena();
    void grdRevize_HeadClick(int colIndex);
    void Text1_DblClick(int index);
    void grdRevize_MouseUp(Qt::MouseButton button, const QPoint& globalPos);

    // Runs a row change still waiting for its delay, so that aktualni_revize is the row shown.
    void runPendingRowChange();

    // The reports selected through the row selectors, in the grid's order.
    QList<qint64> selectedReportIds() const;

    // Sets the view's filter with its captions, the two popup items and the centre column's
    // width (1870 from threshold rows on, else 2100).
    void applyView(const QString& filter, const QString& caption, bool allReports, int threshold);

    // The list recordset (open while the window is loaded).
    std::shared_ptr<data::Recordset> list() const;

    // Controls.
    data::DataGrid* grdRevize() const { return grid_; }
    data::DataGrid* grdTNS_prostory() const { return spaceGrid_; }
    QLabel* lblRevize(int index) const { return index == 3 ? header_ : nullptr; }
    QLineEdit* txtNazev() const { return vesselName_; }
    QLineEdit* Text1(int index) const;
    QGroupBox* Frame1() const { return vesselFrame_; }
    QGroupBox* Frame2() const { return spaceFrame_; }
    QFrame* Frame4() const { return spacesFrame_; }
    QFrame* Frame5() const { return oneSpaceFrame_; }
    QCheckBox* chkRevize_1_prostor() const { return oneSpace_; }
    data::StatusBar* sbStatusBar() const { return statusBar_; }
    QTimer* Timer1() const { return timer_; }

    // Widths in twips of the centre column (6) and the first column of the space grid.
    static constexpr int kCentreColumn = 6;
    static constexpr int kCentreDesignWidth = 1800;
    static int centreWidthAtLoad(int rows, int currentWidth);
    static int centreWidthForView(int rows, int threshold);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildList();
    void buildDetail();
    void showSpaceFrame(bool several);
    void sortBy(int colIndex);

    frmMain* main_ = nullptr;
    QLabel* header_ = nullptr;
    data::DataGrid* grid_ = nullptr;
    data::DataGrid* spaceGrid_ = nullptr;
    QLineEdit* vesselName_ = nullptr;
    QList<QLineEdit*> text1_;   // by design index, nullptr where the design has none
    QGroupBox* vesselFrame_ = nullptr;
    QGroupBox* spaceFrame_ = nullptr;
    QFrame* spacesFrame_ = nullptr;
    QFrame* oneSpaceFrame_ = nullptr;
    QCheckBox* oneSpace_ = nullptr;
    data::StatusBar* statusBar_ = nullptr;
    QTimer* timer_ = nullptr;
    bool runByLoad_ = false;   // the load ran the list just now: the first activation need not
};
