#include "platform/widgets/DataGrid.h"

#include "platform/RuntimeError.h"
#include "platform/Twips.h"
#include "platform/data/PagedRows.h"
#include "platform/data/Recordset.h"
#include "platform/data/RecordsetModel.h"
#include "platform/data/RecordsetSource.h"
#include "platform/widgets/DialogHooks.h"

#include <QApplication>
#include <QEvent>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollBar>
#include <QSet>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

namespace data {

namespace {

// A square at the right edge of the cell.
QRect buttonArea(const QRect& cell)
{
    const int side = std::min(cell.height(), cell.width());
    return QRect(cell.right() - side + 1, cell.top(), side, cell.height()).adjusted(1, 1, -1, -1);
}

// The text keeps a pixel from the side it is aligned to and may reach the other edge, so that
// five digits fit a column of 495 twips, which the style's margins of three pixels a side do not.
void drawCellText(QPainter* painter, const QStyleOptionViewItem& cell, const QString& text)
{
    constexpr int margin = 1;
    if (text.isEmpty())
        return;
    const Qt::Alignment align = cell.displayAlignment;
    QRect box = cell.rect;
    if (align & Qt::AlignRight)
        box.setRight(box.right() - margin);
    else if (align & Qt::AlignHCenter)
        box.adjust(margin, 0, -margin, 0);
    else
        box.setLeft(box.left() + margin);
    const QPalette::ColorGroup group = !(cell.state & QStyle::State_Enabled) ? QPalette::Disabled
                                       : (cell.state & QStyle::State_Active)  ? QPalette::Normal
                                                                               : QPalette::Inactive;
    painter->save();
    painter->setFont(cell.font);
    painter->setPen(cell.palette.color(group, cell.state & QStyle::State_Selected ? QPalette::HighlightedText : QPalette::Text));
    painter->drawText(box, int(align) | Qt::TextSingleLine, cell.fontMetrics.elidedText(text, Qt::ElideRight, box.width()));
    painter->restore();
}

// Paints the cells' text and the cell buttons of the columns that carry one, and tells of each
// cell box it opens.
class CellButtonDelegate : public QStyledItemDelegate {
public:
    CellButtonDelegate(std::function<bool(const QModelIndex&)> hasButton, std::function<void(QWidget*)> opened,
                       QObject* parent)
        : QStyledItemDelegate(parent), hasButton_(std::move(hasButton)), opened_(std::move(opened))
    {
    }

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
        if (editor)
            opened_(editor);
        return editor;
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem cell = option;
        initStyleOption(&cell, index);
        const QString text = std::exchange(cell.text, QString());
        const QWidget* widget = option.widget;
        QStyle* style = widget ? widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &cell, painter, widget);
        drawCellText(painter, cell, text);
        if (!hasButton_(index))
            return;
        QStyleOptionButton button;
        button.rect = buttonArea(option.rect);
        button.state = QStyle::State_Enabled | QStyle::State_Raised;
        button.text = QStringLiteral("…");
        style->drawControl(QStyle::CE_PushButton, &button, painter, widget);
    }

private:
    std::function<bool(const QModelIndex&)> hasButton_;
    std::function<void(QWidget*)> opened_;
};

// Cell clicks, keys and drags leave the selection alone when rows are selected only through
// the row selectors. A stored cell can re-read the rows while its box is still open; the view
// then lets go of every box and ignores a late commit or close from one (its Enter, its lost focus).
class GridView : public QTableView {
public:
    using QTableView::QTableView;
    bool selectorsOnly = false;

    void editorOpened(QWidget* editor) { openEditors_.insert(editor); }
    void editorsReleased() { openEditors_.clear(); }

    // Each box still open stores its text, as a move off it would, and closes.
    void commitOpenEditors()
    {
        for (QWidget* editor : editorsNow())
            if (openEditors_.contains(editor)) {
                QTableView::commitData(editor);
                closeOpenEditor(editor);
            }
    }

    // Each box still open closes without storing its text.
    void closeOpenEditors()
    {
        for (QWidget* editor : editorsNow())
            closeOpenEditor(editor);
    }

    void doItemsLayout() override
    {
        QTableView::doItemsLayout();
        keepTopRowWhole();
    }

protected:
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index, const QEvent* event) const override
    {
        if (selectorsOnly)
            return QItemSelectionModel::NoUpdate;
        // Ctrl+Home and Ctrl+End go to the first or last row and select it, as the other moves do.
        if (event && event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<const QKeyEvent*>(event);
            if ((key->key() == Qt::Key_Home || key->key() == Qt::Key_End)
                && (key->modifiers() & ~Qt::KeypadModifier) == Qt::ControlModifier)
                return QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows;
        }
        return QTableView::selectionCommand(index, event);
    }

    // Ctrl+Home and Ctrl+End change the row only and keep the column, so the view stays at its left edge.
    // Without a current row, as after a sort, they go from the first column shown.
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override
    {
        const QModelIndex next = QTableView::moveCursor(action, modifiers);
        const QModelIndex current = currentIndex();
        if ((action != MoveHome && action != MoveEnd) || !(modifiers & Qt::ControlModifier) || !next.isValid())
            return next;
        if (current.isValid())
            return next.siblingAtColumn(current.column());
        return action == MoveEnd ? next.sibling(model()->rowCount(next.parent()) - 1, next.column()) : next;
    }

    // A scroll bar that appears makes the rows' area shorter: a current row shown whole stays in view.
    // The rows' area reports its resize here as the view does its own.
    void resizeEvent(QResizeEvent* event) override
    {
        const QRect before = visualRect(currentIndex());
        const bool wasWhole = event->size() == viewport()->size() && before.isValid() && before.top() >= 0
                              && before.bottom() < event->oldSize().height();
        QTableView::resizeEvent(event);
        if (wasWhole && visualRect(currentIndex()).bottom() >= viewport()->height())
            scrollTo(currentIndex());
    }

    void scrollContentsBy(int dx, int dy) override
    {
        QTableView::scrollContentsBy(dx, dy);
        if (dy != 0)
            keepTopRowWhole();
    }

    void commitData(QWidget* editor) override
    {
        if (openEditors_.contains(editor))
            QTableView::commitData(editor);
    }

    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override
    {
        if (openEditors_.remove(editor))
            QTableView::closeEditor(editor, hint);
    }

private:
    // At the end of the list the rows start with a whole one: the view would line the last row up
    // with the bottom and cut the top row.
    void keepTopRowWhole()
    {
        const QScrollBar* bar = verticalScrollBar();
        if (bar->maximum() <= 0 || bar->value() != bar->maximum())
            return;
        const int offset = verticalHeader()->offset();
        verticalHeader()->setOffsetToSectionPosition(bar->value());
        if (verticalHeader()->offset() != offset)
            viewport()->update();
    }

    QList<QWidget*> editorsNow() const
    {
        QList<QWidget*> editors;
        for (const QWidget* editor : openEditors_)
            editors.append(const_cast<QWidget*>(editor));
        return editors;
    }

    void closeOpenEditor(QWidget* editor)
    {
        if (openEditors_.remove(editor))
            QTableView::closeEditor(editor, QAbstractItemDelegate::NoHint);
    }

    QSet<const QWidget*> openEditors_;
};

// The caption of the form the widget sits on: the nearest one up its parents.
QString formTitle(const QWidget* widget)
{
    for (const QWidget* w = widget; w; w = w->parentWidget())
        if (!w->windowTitle().isEmpty())
            return w->windowTitle();
    return {};
}

}  // namespace

struct DataGrid::Impl {
    DataGrid* q = nullptr;
    QLabel* caption = nullptr;
    GridView* view = nullptr;
    QHeaderView* selectors = nullptr;
    int selectorAnchor = -1;
    RecordsetModel* model = nullptr;
    PagedRowsModel* paged = nullptr;   // made on the first paged binding
    RecordsetSource* source = nullptr;
    QString dataMember;
    std::shared_ptr<Recordset> recordset;
    QList<GridColumn> columns;
    int scrollBars = ScrollAutomatic;
    bool allowDelete = false;
    bool syncing = false;
    bool userMoving = false;   // the recordset follows the view
    QVariant lastBookmark;
    int lastCol = 0;
    QString typedIntoNewLine;   // keys typed into the empty last line, not yet handed over
    std::function<QString(const RefusedWrite&)> refusalWording;
    int refusalsTold = 0;
    // The current cell of the paged rows when they were last reset; atEnd: on their last row.
    struct PagedPlace {
        int row = -1;
        int col = 0;
        bool atEnd = false;
    } pagedPlace;
    QMetaObject::Connection currentConnection;
    QMetaObject::Connection viewCurrentConnection;

    void bind(std::shared_ptr<Recordset> rs);
    void show(QAbstractItemModel* shown);
    QAbstractItemModel* shown() const { return view->model(); }
    void applyColumns();
    void applyWidths();
    void followRecordset();
    void followView(const QModelIndex& current);
    void reportMove();
    void notePagedPlace();
    void keepPagedPlace();
    void followPagedList(const QObject* watched, const QEvent* event);
    void deleteCurrentRow();
    void standInPlaceOf(int row);
    void tellRefusal(const RefusedWrite& refusal);
    bool typeIntoNewLine(const QKeyEvent* key);
    bool selectorPress(const QMouseEvent* mouse);
    QVariant currentBookmark() const;
    int shownColumn() const;
    int topRow() const { return std::max(view->rowAt(0), 0); }
    bool hasCellButton(const QModelIndex& index) const
    {
        return index.isValid() && columns.value(index.column()).cellButton && !model->isNewRowLine(index.row());
    }
};

void DataGrid::Impl::bind(std::shared_ptr<Recordset> rs)
{
    QObject::disconnect(currentConnection);
    recordset = std::move(rs);
    syncing = true;
    if (paged)
        paged->setReader(nullptr);
    show(model);
    model->setRecordset(recordset);
    applyColumns();
    syncing = false;
    if (recordset)
        currentConnection = QObject::connect(recordset.get(), &Recordset::currentChanged, q, [this] { followRecordset(); });
    followRecordset();
}

// The view shows this model; the grid follows the current cell of the view's new selection.
void DataGrid::Impl::show(QAbstractItemModel* next)
{
    if (view->model() == next)
        return;
    QObject::disconnect(viewCurrentConnection);
    QItemSelectionModel* previous = view->selectionModel();
    view->setModel(next);
    delete previous;
    viewCurrentConnection = QObject::connect(view->selectionModel(), &QItemSelectionModel::currentChanged, q,
                                             [this](const QModelIndex& current) {
                                                 followView(current);
                                                 if (view->selectorsOnly)
                                                     selectors->viewport()->update();
                                             });
    applyWidths();
}

void DataGrid::Impl::applyColumns()
{
    QList<ModelColumn> shown;
    for (const GridColumn& c : columns)
        shown.append(ModelColumn{c.field, c.caption, c.alignment, c.trueText, c.falseText, c.readOnly,
                                 c.wholeNumberRefusal});
    model->setColumns(shown);
    if (paged)
        paged->setColumns(shown);
    applyWidths();
}

void DataGrid::Impl::applyWidths()
{
    for (int i = 0; i < columns.size() && i < shown()->columnCount(); ++i) {
        const int width = columns[i].width;
        view->setColumnHidden(i, width == 0);
        if (width > 0)
            view->setColumnWidth(i, twips::toPixels(width));
    }
}

QVariant DataGrid::Impl::currentBookmark() const
{
    const int row = recordset ? recordset->currentViewRow() : -1;
    return row < 0 ? QVariant() : QVariant(recordset->bookmarkAt(row));
}

// The current column when it is shown, else the first shown one: the keys move from there.
int DataGrid::Impl::shownColumn() const
{
    const int current = view->currentIndex().column();
    if (current >= 0 && !view->isColumnHidden(current))
        return current;
    for (int col = 0; col < model->columnCount(); ++col)
        if (!view->isColumnHidden(col))
            return col;
    return 0;
}

// The recordset moved (by code, by this grid or another one): show its current row.
void DataGrid::Impl::followRecordset()
{
    if (userMoving)
        return;   // the view is already there, with the rows the user selected
    const int row = recordset ? recordset->currentViewRow() : -1;
    syncing = true;
    QItemSelectionModel* selection = view->selectionModel();
    if (row < 0) {
        selection->clear();
    } else {
        const int col = shownColumn();
        const QModelIndex index = model->index(row, col);
        selection->setCurrentIndex(index, view->selectorsOnly ? QItemSelectionModel::NoUpdate
                                                              : QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        view->scrollTo(index);
    }
    syncing = false;
    reportMove();
}

// The user moved in the grid: move the shared recordset.
void DataGrid::Impl::followView(const QModelIndex& current)
{
    if (syncing)
        return;
    // A typed new line is being stored: the view resets meanwhile and its focus puts it on the
    // first row, which must neither take the text nor store the line half-done.
    if (recordset && recordset->editMode() == Recordset::EditAdd) {
        QMetaObject::invokeMethod(q, [this] { followRecordset(); }, Qt::QueuedConnection);
        return;
    }
    try {
        if (recordset && current.isValid() && !model->isNewRowLine(current.row())
            && current.row() != recordset->currentViewRow()) {
            userMoving = true;
            recordset->setBookmark(recordset->bookmarkAt(current.row()));
            userMoving = false;
        }
    } catch (const RuntimeError& e) {
        userMoving = false;
        emit q->Error(e.number(), e.description());
        followRecordset();
        return;
    }
    reportMove();
}

void DataGrid::Impl::notePagedPlace()
{
    const QModelIndex current = view->model() == paged ? view->currentIndex() : QModelIndex();
    pagedPlace = {current.row(), std::max(current.column(), 0), current.row() == paged->rowCount() - 1};
}

// The paged rows were read again: the current row stays at its place, or on the last row when
// it was the last one or the list is shorter than its place, so that the keys go on from there.
void DataGrid::Impl::keepPagedPlace()
{
    const int rows = paged->rowCount();
    const int cols = paged->columnCount();
    if (pagedPlace.row < 0 || rows == 0 || cols == 0 || view->model() != paged)
        return;
    const int row = pagedPlace.atEnd ? rows - 1 : std::min(pagedPlace.row, rows - 1);
    const QModelIndex index = paged->index(row, std::min(pagedPlace.col, cols - 1));
    view->selectionModel()->setCurrentIndex(index, view->selectorsOnly ? QItemSelectionModel::NoUpdate
                                                                       : QItemSelectionModel::ClearAndSelect
                                                                             | QItemSelectionModel::Rows);
    view->scrollTo(index);
}

// A key, a press or a turn of the wheel on the paged rows' view, its scroll bars or its row
// selectors reads the list again first when it was written anew since it was counted, so that the
// step moves through the list as it is now.
void DataGrid::Impl::followPagedList(const QObject* watched, const QEvent* event)
{
    if (!paged || view->model() != paged)
        return;
    switch (event->type()) {
    case QEvent::KeyPress:
        if (watched == view)
            paged->followList();
        break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
        paged->followList();
        break;
    default:
        break;
    }
}

// The current row goes; the grid stays on the row that takes its place.
void DataGrid::Impl::deleteCurrentRow()
{
    const int row = recordset ? recordset->currentViewRow() : -1;
    if (row < 0)
        return;
    QVariantMap removed;
    const QVariantList values = recordset->rowAt(row);
    for (int i = 0; i < values.size(); ++i)
        removed.insert(recordset->columnName(i), values.at(i));
    try {
        recordset->Delete();
        standInPlaceOf(row);
    } catch (const RuntimeError& e) {
        tellRefusal(refusalAfter(*recordset, row, e, WriteKind::Delete));
        return;
    }
    emit q->AfterDelete(removed);
}

// The row that took the place in view of a row gone becomes current.
void DataGrid::Impl::standInPlaceOf(int row)
{
    if (recordset->RecordCount() > 0)
        recordset->setBookmark(recordset->bookmarkAt(std::clamp(row, 0, recordset->RecordCount() - 1)));
}

// The cell shows the stored value, not a box with the refused text, while the user is told.
void DataGrid::Impl::tellRefusal(const RefusedWrite& refusal)
{
    ++refusalsTold;
    view->closeOpenEditors();
    if (refusal.kind == RefusedWrite::Kind::DeletedMeanwhile)
        standInPlaceOf(refusal.viewRow);
    QString text = refusalWording ? refusalWording(refusal) : QString();
    if (text.isEmpty())
        text = refusalMessage(refusal);
    dialogs::MsgBox(text, dialogs::vbExclamation, formTitle(q));
    emit q->Error(refusal.number, refusal.description);
}

// A key typed on the empty last line of a grid that only signals it: the text goes to OnAddNew,
// raised once the key is handled (its handler may rebind the grid); keys typed meanwhile join it.
bool DataGrid::Impl::typeIntoNewLine(const QKeyEvent* key)
{
    const QString text = key->text();
    if (!model->newRowSignalsOnly() || !model->isNewRowLine(view->currentIndex().row()) || text.isEmpty()
        || !text.at(0).isPrint() || (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
        return false;
    const bool first = typedIntoNewLine.isEmpty();
    typedIntoNewLine += text;
    if (first)
        QMetaObject::invokeMethod(q, [this] { emit q->OnAddNew(std::exchange(typedIntoNewLine, QString())); },
                                  Qt::QueuedConnection);
    return true;
}

// A press on a row selector: alone it selects that row only, with Ctrl it adds or removes the
// row, with Shift it selects the rows from the last one pressed; the row becomes current. The
// right button only makes the row current. Presses elsewhere on the selectors do nothing.
bool DataGrid::Impl::selectorPress(const QMouseEvent* mouse)
{
    const int row = selectors->logicalIndexAt(mouse->position().toPoint());
    if (row < 0 || model->isNewRowLine(row))
        return true;
    QItemSelectionModel* selection = view->selectionModel();
    if (mouse->button() == Qt::LeftButton) {
        const int last = std::max(model->columnCount() - 1, 0);
        const auto rows = [&](int from, int to) {
            return QItemSelection(model->index(std::min(from, to), 0), model->index(std::max(from, to), last));
        };
        if (mouse->modifiers() & Qt::ShiftModifier && selectorAnchor >= 0 && selectorAnchor < model->rowCount()) {
            selection->select(rows(selectorAnchor, row), QItemSelectionModel::ClearAndSelect);
        } else {
            const bool add = mouse->modifiers() & Qt::ControlModifier;
            selection->select(rows(row, row), add ? QItemSelectionModel::Toggle : QItemSelectionModel::ClearAndSelect);
            selectorAnchor = row;
        }
    } else if (mouse->button() != Qt::RightButton) {
        return true;
    }
    const int col = shownColumn();
    selection->setCurrentIndex(model->index(row, col), QItemSelectionModel::NoUpdate);
    view->setFocus(Qt::MouseFocusReason);
    return true;
}

void DataGrid::Impl::reportMove()
{
    const QVariant bookmark = currentBookmark();
    const int col = std::max(view->currentIndex().column(), 0);
    if (bookmark == lastBookmark && col == lastCol)
        return;
    const QVariant previousRow = lastBookmark;
    const int previousCol = lastCol;
    lastBookmark = bookmark;
    lastCol = col;
    emit q->RowColChange(previousRow, previousCol);
}

DataGrid::DataGrid(QWidget* parent) : QWidget(parent), d(std::make_unique<Impl>())
{
    d->q = this;
    d->caption = new QLabel(this);
    d->caption->setAlignment(Qt::AlignCenter);
    d->caption->hide();
    d->view = new GridView(this);
    d->selectors = d->view->verticalHeader();
    d->model = new RecordsetModel(this);
    d->view->setSelectionBehavior(QAbstractItemView::SelectRows);
    d->view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    d->view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    d->view->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);   // the top row is never cut
    d->view->verticalHeader()->setDefaultSectionSize(twips::toPixels(240));
    d->view->verticalHeader()->setMinimumWidth(twips::toPixels(240));
    d->view->horizontalHeader()->setSectionsClickable(true);
    // Headings keep the plain font whatever rows are marked: a bold one outgrows its column.
    d->view->horizontalHeader()->setHighlightSections(false);
    d->view->setItemDelegate(new CellButtonDelegate([this](const QModelIndex& i) { return d->hasCellButton(i); },
                                                    [this](QWidget* editor) { d->view->editorOpened(editor); }, d->view));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(d->caption);
    layout->addWidget(d->view);
    setFocusProxy(d->view);
    d->view->installEventFilter(this);
    d->view->viewport()->installEventFilter(this);
    d->selectors->viewport()->installEventFilter(this);
    d->view->verticalScrollBar()->installEventFilter(this);
    d->view->horizontalScrollBar()->installEventFilter(this);

    d->show(d->model);
    connect(d->model, &QAbstractItemModel::modelAboutToBeReset, this, [this] { d->view->editorsReleased(); });
    connect(d->model, &QAbstractItemModel::modelReset, this, [this] { d->applyWidths(); });
    connect(d->model, &RecordsetModel::writeRefused, this,
            [this](const RefusedWrite& refusal) { d->tellRefusal(refusal); });
    connect(d->view->horizontalHeader(), &QHeaderView::sectionClicked, this, &DataGrid::HeadClick);
}

// The view and model go while the state they report to still exists.
DataGrid::~DataGrid()
{
    d->syncing = true;
    QObject::disconnect(d->currentConnection);
    QObject::disconnect(d->viewCurrentConnection);
    d->view->horizontalScrollBar()->removeEventFilter(this);
    d->view->verticalScrollBar()->removeEventFilter(this);
    d->selectors->viewport()->removeEventFilter(this);
    d->view->viewport()->removeEventFilter(this);
    d->view->removeEventFilter(this);
    delete d->view;
    delete d->model;
    delete d->paged;
}

void DataGrid::setSource(RecordsetSource* source)
{
    d->source = source;
}

RecordsetSource* DataGrid::source() const
{
    return d->source;
}

QString DataGrid::DataMember() const
{
    return d->dataMember;
}

void DataGrid::setDataMember(const QString& name)
{
    if (!name.isEmpty() && !d->source)
        throw RuntimeError(errors::unknownName, QStringLiteral("The grid has no data source for %1").arg(name),
                           QStringLiteral("DataGrid"));
    std::shared_ptr<Recordset> rs = name.isEmpty() ? nullptr : d->source->recordsetFor(name);
    d->dataMember = name;
    d->bind(std::move(rs));
}

void DataGrid::setRecordset(std::shared_ptr<Recordset> recordset)
{
    d->bind(std::move(recordset));
}

std::shared_ptr<Recordset> DataGrid::recordset() const
{
    return d->recordset;
}

void DataGrid::setPagedRows(const QString& name, std::shared_ptr<BlockReader> reader)
{
    d->bind(nullptr);
    if (!d->paged) {
        d->paged = new PagedRowsModel(this);
        connect(d->paged, &QAbstractItemModel::modelReset, this, [this] { d->applyWidths(); });
        connect(d->paged, &PagedRowsModel::readFailed, this, &DataGrid::Error);
        connect(d->paged, &QAbstractItemModel::modelAboutToBeReset, this, [this] { d->notePagedPlace(); });
        connect(d->paged, &PagedRowsModel::rowsReadAgain, this, [this] { d->keepPagedPlace(); });
    }
    d->applyColumns();
    d->paged->setReader(std::move(reader));
    d->dataMember = name;
    d->show(d->paged);
    // The first row is current, as on a recordset just opened.
    if (d->paged->rowCount() > 0 && d->paged->columnCount() > 0)
        d->view->selectionModel()->setCurrentIndex(d->paged->index(0, 0), QItemSelectionModel::ClearAndSelect
                                                                              | QItemSelectionModel::Rows);
}

PagedRowsModel* DataGrid::pagedRows() const
{
    return d->shown() == d->paged ? d->paged : nullptr;
}

void DataGrid::setColumns(const QList<GridColumn>& columns)
{
    d->columns = columns;
    d->applyColumns();
}

QList<GridColumn> DataGrid::columns() const
{
    if (!d->columns.isEmpty())
        return d->columns;
    QList<GridColumn> shown;
    for (const ModelColumn& c : d->model->columns())
        shown.append(GridColumn{c.caption, c.field, -1, c.alignment, c.trueText, c.falseText, c.readOnly,
                                c.wholeNumberRefusal});
    return shown;
}

int DataGrid::columnCount() const
{
    return d->shown()->columnCount();
}

GridColumn DataGrid::column(int index) const
{
    return columns().value(index);
}

void DataGrid::insertColumn(int index, const GridColumn& column)
{
    QList<GridColumn> all = columns();
    all.insert(std::clamp(index, 0, int(all.size())), column);
    setColumns(all);
}

void DataGrid::setColumnCaption(int index, const QString& caption)
{
    QList<GridColumn> all = columns();
    if (index < 0 || index >= all.size())
        return;
    all[index].caption = caption;
    setColumns(all);
}

void DataGrid::setColumnWidth(int index, int widthTwips)
{
    QList<GridColumn> all = columns();
    if (index < 0 || index >= all.size())
        return;
    all[index].width = widthTwips;
    setColumns(all);
}

void DataGrid::ClearFields()
{
    d->columns.clear();
    d->applyColumns();
}

void DataGrid::ReBind()
{
    d->bind(d->recordset);
}

void DataGrid::Refresh()
{
    d->followRecordset();
    d->view->viewport()->update();
}

int DataGrid::Row() const
{
    const int row = d->recordset ? d->recordset->currentViewRow() : -1;
    return row < 0 ? -1 : row - d->topRow();
}

void DataGrid::setRow(int row)
{
    const int target = d->topRow() + row;
    if (!d->recordset || row < 0 || target >= d->model->rowCount() || d->model->isNewRowLine(target))
        throw RuntimeError(errors::wrongArguments, QStringLiteral("Invalid row number %1").arg(row),
                           QStringLiteral("DataGrid"));
    d->recordset->setBookmark(d->recordset->bookmarkAt(target));
}

int DataGrid::Col() const
{
    return std::max(d->view->currentIndex().column(), 0);
}

void DataGrid::setCol(int col)
{
    const QModelIndex current = d->view->currentIndex();
    if (current.isValid())
        d->view->setCurrentIndex(d->shown()->index(current.row(), col));
}

int DataGrid::VisibleRows() const
{
    const int rows = d->shown()->rowCount();
    if (rows == 0)
        return 0;
    const int bottom = d->view->rowAt(d->view->viewport()->height() - 1);
    return (bottom < 0 ? rows - 1 : bottom) - d->topRow() + 1;
}

int DataGrid::Bookmark() const
{
    return d->currentBookmark().toInt();
}

void DataGrid::setBookmark(int bookmark)
{
    if (d->recordset)
        d->recordset->setBookmark(bookmark);
}

QList<int> DataGrid::SelBookmarks() const
{
    QList<int> bookmarks;
    if (!d->recordset)
        return bookmarks;
    // The rows the ranges cover, each once, top to bottom.
    const int count = d->recordset->isOpen() ? d->recordset->RecordCount() : 0;
    std::vector<bool> marked(size_t(count), false);
    for (const QItemSelectionRange& range : d->view->selectionModel()->selection())
        for (int row = std::max(range.top(), 0); row <= std::min(range.bottom(), count - 1); ++row)
            marked[size_t(row)] = true;
    for (int row = 0; row < count; ++row)
        if (marked[size_t(row)])
            bookmarks.append(d->recordset->bookmarkAt(row));
    return bookmarks;
}

void DataGrid::setSelBookmarks(const QList<int>& bookmarks)
{
    if (!d->recordset)
        return;
    QList<int> rows;
    rows.reserve(bookmarks.size());
    for (int bookmark : bookmarks)
        if (const int row = d->recordset->viewRowOfBookmark(bookmark); row >= 0)
            rows.append(row);
    std::sort(rows.begin(), rows.end());
    // One range per run of adjacent rows: every row marked is one range.
    const int last = std::max(d->model->columnCount() - 1, 0);
    QItemSelection marked;
    for (qsizetype i = 0; i < rows.size();) {
        qsizetype end = i;
        while (end + 1 < rows.size() && rows[end + 1] <= rows[end] + 1)
            ++end;
        marked.append(QItemSelectionRange(d->model->index(rows[i], 0), d->model->index(rows[end], last)));
        i = end + 1;
    }
    d->syncing = true;
    d->view->selectionModel()->select(marked, QItemSelectionModel::ClearAndSelect);
    d->syncing = false;
}

QString DataGrid::Caption() const
{
    return d->caption->text();
}

void DataGrid::setCaption(const QString& caption)
{
    d->caption->setText(caption);
    d->caption->setVisible(!caption.isEmpty());
}

int DataGrid::ScrollBars() const
{
    return d->scrollBars;
}

void DataGrid::setScrollBars(int kind)
{
    d->scrollBars = kind;
    const auto policy = [kind](int own) {
        if (kind == ScrollAutomatic)
            return Qt::ScrollBarAsNeeded;
        return (kind & own) ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff;
    };
    d->view->setHorizontalScrollBarPolicy(policy(ScrollHorizontal));
    d->view->setVerticalScrollBarPolicy(policy(ScrollVertical));
}

bool DataGrid::AllowUpdate() const
{
    return d->model->isEditable();
}

void DataGrid::setAllowUpdate(bool allow)
{
    d->model->setEditable(allow);
    d->followRecordset();
    d->view->setEditTriggers(allow ? QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                                         | QAbstractItemView::AnyKeyPressed
                                   : QAbstractItemView::NoEditTriggers);
}

bool DataGrid::AllowAddNew() const
{
    return d->model->hasNewRowLine();
}

void DataGrid::setAllowAddNew(bool allow)
{
    d->model->setNewRowLine(allow);
    d->followRecordset();
}

void DataGrid::setAddNewSignalsOnly(bool only)
{
    d->model->setNewRowSignalsOnly(only);
}

void DataGrid::setNewRowValues(const QVariantMap& values)
{
    d->model->setNewRowValues(values);
}

bool DataGrid::AllowDelete() const
{
    return d->allowDelete;
}

void DataGrid::setAllowDelete(bool allow)
{
    d->allowDelete = allow;
}

void DataGrid::setRefusalWording(std::function<QString(const RefusedWrite&)> wording)
{
    d->refusalWording = std::move(wording);
}

bool DataGrid::storeTypedCell()
{
    const int told = d->refusalsTold;
    d->view->commitOpenEditors();
    return d->refusalsTold == told;
}

bool DataGrid::RecordSelectors() const
{
    return !d->view->verticalHeader()->isHidden();
}

void DataGrid::setRecordSelectors(bool shown)
{
    d->view->verticalHeader()->setVisible(shown);
}

bool DataGrid::SelectsThroughSelectors() const
{
    return d->view->selectorsOnly;
}

void DataGrid::setSelectsThroughSelectors(bool only)
{
    d->view->selectorsOnly = only;
    d->model->setCurrentRowMarked(only);
    if (only)
        d->view->selectionModel()->clearSelection();
}

QRect DataGrid::cellButtonRect(int row, int col) const
{
    const QModelIndex index = d->model->index(row, col);
    return d->hasCellButton(index) ? buttonArea(d->view->visualRect(index)) : QRect();
}

QTableView* DataGrid::view() const
{
    return d->view;
}

RecordsetModel* DataGrid::model() const
{
    return d->model;
}

bool DataGrid::eventFilter(QObject* watched, QEvent* event)
{
    d->followPagedList(watched, event);
    if (watched == d->selectors->viewport() && d->view->selectorsOnly) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            return d->selectorPress(static_cast<QMouseEvent*>(event));
        case QEvent::MouseButtonRelease:
        case QEvent::MouseMove:
            return true;   // no dragged selection, no section moves
        default:
            return QWidget::eventFilter(watched, event);
        }
    }
    if (watched == d->view && event->type() == QEvent::FocusIn)
        emit GotFocus();
    else if (watched == d->view && event->type() == QEvent::FocusOut)
        emit LostFocus();
    else if (watched == d->view && event->type() == QEvent::KeyPress
             && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space && d->hasCellButton(d->view->currentIndex())) {
        emit ButtonClick(d->view->currentIndex().column());
        return true;
    } else if (watched == d->view && event->type() == QEvent::KeyPress && d->allowDelete
               && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
        d->deleteCurrentRow();
        return true;
    } else if (watched == d->view && event->type() == QEvent::KeyPress
               && d->typeIntoNewLine(static_cast<QKeyEvent*>(event))) {
        return true;
    } else if (watched == d->view->viewport() && event->type() == QEvent::MouseButtonRelease) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        const QPoint at = mouse->position().toPoint();
        emit MouseUp(mouse->button(), mouse->modifiers(), at.x(), at.y());
        const QModelIndex index = d->view->indexAt(at);
        if (mouse->button() == Qt::LeftButton && d->hasCellButton(index)
            && buttonArea(d->view->visualRect(index)).contains(at)) {
            if (index.row() != d->view->currentIndex().row())
                d->view->setCurrentIndex(index);
            emit ButtonClick(index.column());
        }
    } else if (watched == d->view->viewport() && event->type() == QEvent::MouseButtonDblClick)
        emit DblClick();
    return QWidget::eventFilter(watched, event);
}

}  // namespace data
