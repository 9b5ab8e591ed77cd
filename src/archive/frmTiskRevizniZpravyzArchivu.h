#pragma once
#include "ArchiveExport.h"

#include <QList>
#include <QWidget>
#include <functional>

class QPushButton;
class frmMain;
namespace data {
class DataGrid;
class Recordset;
}

// "Tisk revizní zprávy z archivu": every printed report, sorted by a clicked column; reprints
// the current row and exports the selected rows.
class frmTiskRevizniZpravyzArchivu : public QWidget {
    Q_OBJECT
public:
    // The open window, or nullptr.
    static frmTiskRevizniZpravyzArchivu* instance();
    // Shows the window maximised as a child of main; an open one is only brought forward.
    static frmTiskRevizniZpravyzArchivu* open(frmMain& main);

    explicit frmTiskRevizniZpravyzArchivu(QWidget* parent = nullptr);
    ~frmTiskRevizniZpravyzArchivu() override;

    // Handlers of the design.
    void Form_Load();
    void Form_Activate();
    void grdSeznam_HeadClick(int colIndex);
    void cmdTisk_Click();
    void cmdStorno_Click();
    void cmdExportExcel_Click();   // the text export
    void Command1_Click();         // the spreadsheet export

    // The ids of the selected rows, in the grid's order.
    QList<qint32> selectedIds() const;
    // Makes the row of this id current and keeps the selection as it was.
    void moveTo(qint32 id);

    data::DataGrid* grdSeznam() const { return grdSeznam_; }
    QPushButton* cmdTisk() const { return cmdTisk_; }
    QPushButton* cmdStorno() const { return cmdStorno_; }
    QPushButton* cmdExportExcel() const { return cmdExportExcel_; }
    QPushButton* Command1() const { return Command1_; }

private:
    std::shared_ptr<data::Recordset> list() const;
    void reread();
    void runHandler(const char* identity, void (frmTiskRevizniZpravyzArchivu::*handler)());
    // Asks for the file's name (the extension added by the rule); empty when cancelled or
    // when the user keeps an existing file. question: the text asked about an existing file.
    QString exportTarget(const QString& filter, const QString& extension, const QString& question);
    // Runs an export under the hourglass; a failure is shown and logged; afterwards the last row
    // written is current.
    void runExport(const QString& identity, const std::function<archive::ExportCount()>& write);

    data::DataGrid* grdSeznam_ = nullptr;
    QPushButton* cmdTisk_ = nullptr;
    QPushButton* cmdStorno_ = nullptr;
    QPushButton* cmdExportExcel_ = nullptr;
    QPushButton* Command1_ = nullptr;
};
