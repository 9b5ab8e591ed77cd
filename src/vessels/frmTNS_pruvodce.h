#pragma once
#include "platform/report/ReportPreview.h"

#include <QHash>
#include <QPointer>
#include <QVariant>
#include <QWidget>

class QLabel;
class QPushButton;
class QTimer;
class frmMain;
namespace data {
class DataGrid;
}

// The inspection preparation "Příprava na revizi": one centre's vessels, the selected
// vessel's pressure spaces and the reports covering it, with the defects overview and the
// print of one chosen report.
//
// The vessel and space lists are recordsets shared with the register. The window keeps its
// own centre (the one its header shows), vessel and space; on activation and before a popup
// or a print it takes its own lists back and hands its ids to the program-wide ones.
// It leaves otevrena_TNS to the register.
class frmTNS_pruvodce : public QWidget {
    Q_OBJECT
public:
    // The loaded window, or nullptr.
    static frmTNS_pruvodce* instance();
    // Loads the window when needed (its opening asks for the centre), shows it maximized and
    // brings it to the front.
    static frmTNS_pruvodce* open(frmMain& main);

    explicit frmTNS_pruvodce(frmMain* main, QWidget* parent = nullptr);
    ~frmTNS_pruvodce() override;

    // Handlers of the design.
    void Form_Load();
    void Form_Activate();
    void grdTNS_RowColChange();
    void Timer1_Timer();
    void grdTNS_zmena();
    void grdTNS_HeadClick(int col);
    void grid_GotFocus(data::DataGrid* grid);
    void grid_LostFocus(data::DataGrid* grid);
    void grid_MouseUp(data::DataGrid* grid, Qt::MouseButton button, const QPoint& globalPos);
    void Command1_Click();   // "Tisk vybrané revizní zprávy"
    void Command2_Click();   // "Tisk závad"

    // Runs a pending vessel change, takes the window's own lists back and hands its centre,
    // operator, vessel and space to the program-wide ids.
    void takeOwnSelection();
    // After a move or copy started here: the own centre's vessels read again.
    void showOwnCentreAgain();

    qint32 centre() const { return centreId_; }
    qint32 vessel() const { return vesselId_; }
    bool stredisko_nevybrano() const { return strediskoNevybrano_; }

    // Controls.
    data::DataGrid* grdTNS() const { return grdTNS_; }
    data::DataGrid* grdTNS_prostory() const { return grdProstory_; }
    data::DataGrid* grdRevize() const { return grdRevize_; }
    QLabel* Label3(int index) const { return captions_.value(index); }
    QLabel* lblRevize(int index) const { return index == 3 ? lblRevize3_ : nullptr; }
    QPushButton* Command1() const { return command1_; }
    QPushButton* Command2() const { return command2_; }
    QTimer* Timer1() const { return timer_; }

    // The defects overview the last "Tisk závad" opened.
    report::ReportPreview* lastPreview() const { return preview_; }

private:
    QLabel* makeCaption(const QString& name, const QString& text);
    data::DataGrid* makeGrid(const QString& name);
    void runInto(const QString& command, qint32 argument, data::DataGrid* grid);
    void rebind(data::DataGrid* grid, const QString& command);
    bool listIsOwn(const QString& command, qint32 argument) const;
    void holdOwnList(data::DataGrid* grid, qint32 argument, const QVariant& id);
    void showCentreHeader();
    void clearVessel();

    frmMain* main_ = nullptr;
    data::DataGrid* grdTNS_ = nullptr;
    data::DataGrid* grdProstory_ = nullptr;
    data::DataGrid* grdRevize_ = nullptr;
    QHash<int, QLabel*> captions_;
    QLabel* lblRevize3_ = nullptr;
    QPushButton* command1_ = nullptr;
    QPushButton* command2_ = nullptr;
    QTimer* timer_ = nullptr;
    QPointer<report::ReportPreview> preview_;
    int rebinding_ = 0;   // above 0 while the window rebinds its own grids

    bool strediskoNevybrano_ = false;
    qint32 centreId_ = 0;
    qint32 operatorId_ = 0;
    qint32 vesselId_ = 0;
    qint32 spaceId_ = 0;
    qint32 reportId_ = 0;   // the report row the user stands on
};
