#pragma once
#include <QList>
#include <QPointer>
#include <QStringList>
#include <QWidget>

class QFrame;
class QLabel;
class QLineEdit;
class QMdiSubWindow;
class QPushButton;
class frmMain;
namespace data {
class DataGrid;
class TabStrip;
}  // namespace data

// The company window: the company record with its three number series and, on four tabs, the
// inspectors, the template price list and the three lists of frequent texts.
class frmFirma : public QWidget {
    Q_OBJECT
public:
    static constexpr int kBoxes = 17;

    // The loaded window, or nullptr.
    static frmFirma* instance();
    // Loads the window when needed and shows it maximized.
    static frmFirma* open(frmMain& main);

    explicit frmFirma(frmMain* main, QWidget* parent = nullptr);
    ~frmFirma() override;

    // Handlers of the design.
    void Form_Load();
    void Form_Activate();
    void Command2_Click();
    void tabFirma_Click();
    void grid_MouseUp(data::DataGrid* grid, Qt::MouseButton button, const QPoint& globalPos);
    void grid_HeadClick(data::DataGrid* grid, int col);

    // Controls.
    QLineEdit* txtFirma(int index) const { return boxes_.value(index); }
    QLabel* lblFirma(int index) const { return labels_.value(index); }
    data::TabStrip* tabFirma() const { return tabs_; }
    QFrame* frmRevizaci(int index) const { return pages_.value(index); }
    data::DataGrid* grdRevizaci() const { return grdRevizaci_; }
    data::DataGrid* grdCenik() const { return grdCenik_; }
    data::DataGrid* grdZavady() const { return grdZavady_; }
    data::DataGrid* grdDoporuceni() const { return grdDoporuceni_; }
    data::DataGrid* grdVyjadreni() const { return grdVyjadreni_; }
    QPushButton* Command2() const { return command2_; }

    // The column each box edits, in box order.
    static QString columnOfBox(int index);

private:
    data::DataGrid* makeGrid(QWidget* parent, const QString& name);
    QFrame* makeSeriesFrame(QWidget* parent, const QString& caption, int prefixBox, int numberBox);
    void makeTextPage(QFrame* page);
    void refill();
    void onSubWindowActivated(QMdiSubWindow* sub);

    frmMain* main_ = nullptr;
    QList<QLineEdit*> boxes_;
    QList<QLabel*> labels_;
    QList<QFrame*> pages_;
    data::TabStrip* tabs_ = nullptr;
    data::DataGrid* grdRevizaci_ = nullptr;
    data::DataGrid* grdCenik_ = nullptr;
    data::DataGrid* grdZavady_ = nullptr;
    data::DataGrid* grdDoporuceni_ = nullptr;
    data::DataGrid* grdVyjadreni_ = nullptr;
    QPushButton* command2_ = nullptr;
    QStringList originals_;                   // the boxes' texts at the last refill or save
    QPointer<QMdiSubWindow> lastActiveChild_; // the child window that was active before
};
