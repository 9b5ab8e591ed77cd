#pragma once
#include "platform/data/RefusedWrite.h"

#include <QList>
#include <QString>
#include <QVariantMap>
#include <QVariant>
#include <QWidget>
#include <functional>
#include <memory>

class QLabel;
class QTableView;

namespace data {

class BlockReader;
class PagedRowsModel;
class Recordset;
class RecordsetModel;
class RecordsetSource;

struct GridColumn {
    QString caption;
    QString field;
    int width = -1;   // twips; 0 hides the column, -1 keeps the default width
    Qt::Alignment alignment = {};   // empty: numbers right, the rest left
    QString trueText{}, falseText{};   // a truth value shown as these texts, Null as nothing; empty: as it is
    bool readOnly = false;          // not edited even when the grid allows updates
    QString wholeNumberRefusal{};   // takes only whole numbers; other text raises Error with this text
    bool cellButton = false;        // a button at the cell's right edge raises ButtonClick
};

// A grid bound by name to a command's recordset; its current row is the recordset's.
class DataGrid : public QWidget {
    Q_OBJECT
public:
    enum ScrollBarsKind { ScrollNone = 0, ScrollHorizontal = 1, ScrollVertical = 2, ScrollBoth = 3, ScrollAutomatic = 4 };

    explicit DataGrid(QWidget* parent = nullptr);
    ~DataGrid() override;

    // Binding. Setting DataMember (again) binds to the command's current recordset object;
    // "" unbinds. Errors of the source reach the caller.
    void setSource(RecordsetSource* source);
    RecordsetSource* source() const;
    QString DataMember() const;
    void setDataMember(const QString& name);
    void setRecordset(std::shared_ptr<Recordset> recordset);   // binds without a name
    std::shared_ptr<Recordset> recordset() const;
    // Binds under name to a long list that the reader reads in blocks as the view scrolls
    // (no recordset, no current row); the order of the previous paged binding stays. Each key,
    // click or turn of the wheel on the grid shows the list as the reader finds it then.
    void setPagedRows(const QString& name, std::shared_ptr<BlockReader> reader);
    PagedRowsModel* pagedRows() const;   // nullptr unless bound to paged rows

    // Columns; with none declared the grid shows every field of its recordset.
    void setColumns(const QList<GridColumn>& columns);
    QList<GridColumn> columns() const;
    int columnCount() const;
    GridColumn column(int index) const;
    void insertColumn(int index, const GridColumn& column);
    void setColumnCaption(int index, const QString& caption);
    void setColumnWidth(int index, int widthTwips);
    void ClearFields();   // forget declared columns
    void ReBind();        // rebinds to the same recordset and reapplies the columns
    void Refresh();       // redraws from the recordset

    // Current cell. Row counts among the rows in view from the top row shown (0-based).
    int Row() const;
    void setRow(int row);
    int Col() const;
    void setCol(int col);
    int VisibleRows() const;
    int Bookmark() const;            // 0 when there is no current row
    void setBookmark(int bookmark);
    QList<int> SelBookmarks() const; // bookmarks of the selected rows, in the grid's order
    // Selects these rows as one range per run of adjacent rows; the current row stays.
    void setSelBookmarks(const QList<int>& bookmarks);

    QString Caption() const;
    void setCaption(const QString& caption);
    int ScrollBars() const;
    void setScrollBars(int kind);
    bool AllowUpdate() const;
    void setAllowUpdate(bool allow);     // a changed cell is stored at once
    // The empty last line: typing into it adds a row with these values and the typed cell.
    bool AllowAddNew() const;
    void setAllowAddNew(bool allow);
    void setNewRowValues(const QVariantMap& values);
    // The empty last line opens no cell box: the first key typed into it raises OnAddNew with
    // what was typed, and the caller adds the line its own way.
    void setAddNewSignalsOnly(bool only);
    // The Delete key removes the current row through the recordset, then AfterDelete.
    bool AllowDelete() const;
    void setAllowDelete(bool allow);
    // A refused write of a cell, of the empty last line or of a deleted row is told through the
    // message hook under the title of the grid's form, once the grid shows the row as stored (a
    // row gone meanwhile has left it): in the words that wording gives, or in the program's own
    // (refusalMessage) when it gives none. Error follows.
    void setRefusalWording(std::function<QString(const RefusedWrite&)> wording);
    // Stores the cell whose box is open, if any; false when that write was refused (and told).
    bool storeTypedCell();
    bool RecordSelectors() const;          // the narrow column through which rows are selected
    void setRecordSelectors(bool shown);
    // Rows are selected only through the row selectors (click, Ctrl-click, Shift-click); a cell
    // click, a key or a move by code only moves the current row, which the selector marks.
    bool SelectsThroughSelectors() const;
    void setSelectsThroughSelectors(bool only);

    // Where the cell button of a row in view is drawn (empty when col has none).
    QRect cellButtonRect(int row, int col) const;

    QTableView* view() const;
    RecordsetModel* model() const;

signals:
    void RowColChange(const QVariant& lastRow, int lastCol);   // lastRow: bookmark before, null when none
    void HeadClick(int col);
    void MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, int x, int y);
    void DblClick();
    void GotFocus();
    void LostFocus();
    void Error(int number, const QString& description);   // a move, read or write by the user that failed
    void OnAddNew(const QString& typed);   // the user typed into the empty last line (setAddNewSignalsOnly)
    void ButtonClick(int col);         // the cell button of col in the current row (or Space on it)
    void AfterDelete(const QVariantMap& row);   // the values the removed row held, by field name

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

}  // namespace data
