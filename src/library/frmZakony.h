#pragma once
#include <QWidget>

class QLabel;
class QTextBrowser;
class frmMain;

namespace data {
class DataCombo;
class DataGrid;
}

// The laws window "Právní předpisy": categories or a search text, the matching laws, and the
// full text of the current law shown from the page file "zakon.htm" in the program folder.
class frmZakony : public QWidget {
    Q_OBJECT
public:
    explicit frmZakony(QWidget* parent = nullptr);
    ~frmZakony() override;

    // Shows the one window maximized inside main; from the desktop the browser and the grid
    // then follow the main window's size once.
    static frmZakony* open(frmMain& main, bool sizeFromMain);
    static frmZakony* instance();

    void NacistZneni(const QString& text);
    void cboRozcleneni_Change();
    void cboRozcleneni_Validate();
    void cboRozcleneni_KeyPress_Enter();
    void grdZakony_RowColChange(const QVariant& lastRow);

    QString pageFile() const { return pageFile_; }
    data::DataCombo* cboRozcleneni() const { return cboRozcleneni_; }
    QTextBrowser* Web1() const { return web1_; }
    data::DataGrid* grdZakony() const { return grdZakony_; }
    QLabel* lblStav() const { return lblStav_; }

    static constexpr char kInitialText[] = "- vyberte kategorii nebo zadejte hledaný text -";

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void listLaws(const QString& rozcleneni, const QString& nazev);

    QString pageFile_;
    data::DataCombo* cboRozcleneni_ = nullptr;
    QTextBrowser* web1_ = nullptr;
    data::DataGrid* grdZakony_ = nullptr;
    QLabel* lblStav_ = nullptr;
};
