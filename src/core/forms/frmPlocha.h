#pragma once
#include <QPointer>
#include <QString>
#include <QWidget>
#include <array>
#include <functional>
#include <memory>

class QLabel;
class QMdiSubWindow;
class QTextBrowser;
class QTextEdit;
class QTimer;
class QToolButton;
class frmMain;
namespace data {
class BlockReader;
class DataGrid;
}

// The desktop "Pracovní plocha": a borderless child of the main window with sixteen picture
// buttons, the due list and the staff list, the description pane fed by the hover, the
// emergency state and the unit converter.
class frmPlocha : public QWidget {
    Q_OBJECT
public:
    // Becomes a borderless child window of main (when given) and runs its load.
    explicit frmPlocha(frmMain* main = nullptr);
    ~frmPlocha() override;

    // The loaded desktop, or nullptr.
    static frmPlocha* instance();

    // The rebuild of the due list behind button 14 (Aktualizuj_revize_neprovedene).
    static void setRebuildDueList(std::function<void()> rebuild);
    // What reads the due list a block at a time for its grid; without one the grid binds the
    // list's shared recordset.
    static void setDueListReader(std::function<std::shared_ptr<data::BlockReader>()> make);
    // What an activation shows in the emergency mode (the support notes window).
    static void setSupportNotes(std::function<void()> show);
    // The command of a button whose window lives in another part of the program; an empty
    // function makes the button inert again. Buttons 8, 11, 12, 14, 15 are built in.
    void setButtonCommand(int index, std::function<void()> command);
    bool hasButtonCommand(int index) const;

    QMdiSubWindow* subWindow() const;

    // Handlers of the design.
    void Form_Load();
    void Form_Activate();
    void Command1_Click(int index);
    void Command1_MouseMove(int index);
    void Form_MouseMove();
    void tmS_Timer();
    void Timer1_Timer();
    void Timer2_Timer();
    void grdSeznam_HeadClick(int colIndex);
    void DataGrid1_HeadClick(int colIndex);

    // The heading sort of the due list, shared by every grid over RevizeNeprovedene: orders
    // the desktop's blocks and sorts the one shared recordset, where open ("Měsíc" by the due
    // date), and names the column in grid's caption. Raises when neither is open.
    static void sortDueList(data::DataGrid& grid, int colIndex);

    // The unit converter on or off (menu item and button 11).
    void togglePrevodnik();

    // Controls.
    QToolButton* Command1(int index) const { return buttons_.at(index); }
    data::DataGrid* grdSeznam() const { return grdSeznam_; }
    data::DataGrid* DataGrid1() const { return DataGrid1_; }
    QTextEdit* RichTextBox1() const { return RichTextBox1_; }
    QTextBrowser* brwPrevodnik() const { return brwPrevodnik_; }
    QLabel* lblStavNouze() const { return lblStavNouze_; }
    QLabel* lblRevize(int index) const { return lblRevize_.at(index); }
    QWidget* Picture(int number) const;   // 1, 2, 3 or 5
    QTimer* tmS() const { return tmS_; }
    QTimer* Timer1() const { return Timer1_; }
    QTimer* Timer2() const { return Timer2_; }
    int posledni_tlacitko() const { return posledni_tlacitko_; }

    // Design sizes in twips.
    static constexpr int kClientWidth = 11850, kClientHeight = 7005;
    static constexpr int kPicture2Height = 2565, kPicture2FullHeight = 6900;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    void buildControls();
    void refreshLists();
    void rebindLists();
    void bindDueList();
    void bindListsLater();
    void bindPendingLists();
    void showDescription(const QVariant& popis);

    frmMain* main_ = nullptr;
    QPointer<QMdiSubWindow> sub_;
    std::array<QToolButton*, 16> buttons_{};
    std::array<std::function<void()>, 16> commands_{};
    QWidget* Picture1_ = nullptr;
    QWidget* Picture2_ = nullptr;
    QWidget* Picture3_ = nullptr;
    QWidget* Picture5_ = nullptr;
    std::array<QLabel*, 2> lblRevize_{};
    QLabel* lblStavNouze_ = nullptr;
    data::DataGrid* grdSeznam_ = nullptr;
    data::DataGrid* DataGrid1_ = nullptr;
    QTextBrowser* brwPrevodnik_ = nullptr;
    QTextEdit* RichTextBox1_ = nullptr;
    QTimer* tmS_ = nullptr;
    QTimer* Timer1_ = nullptr;
    QTimer* Timer2_ = nullptr;
    int tmSTag_ = 0;
    int timer1Tag_ = 0;
    int posledni_tlacitko_ = 0;
    bool listsPending_ = false;   // bound at load, not yet shown
};
