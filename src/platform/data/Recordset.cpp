/*
 * Keeps a recordset's rows in memory and serves a cursor over a filtered, sorted view of them.
 * Only load and Close clear Impl::rows; a delete just marks a row and drops it from view, a list
 * of row indexes that rebuildView refills from the filter, the sort and, for a child, the parent's
 * current value. Edits change the current row at once and stay pending, with the original values,
 * until Update hands them to a RecordsetWriter; a move or a new filter saves them first. Moves,
 * resets and saved edits call updateChildren, so child recordsets rebuild their views to follow
 * the current row.
 */
#include "platform/data/Recordset.h"

#include "platform/RuntimeError.h"
#include "platform/data/RecordExpression.h"
#include "platform/data/RecordsetWriter.h"

#include <QHash>
#include <algorithm>
#include <numeric>

namespace data {
namespace {

const QString kSource = QStringLiteral("Recordset");

[[noreturn]] void raise(int number, const QString& text)
{
    throw RuntimeError(number, text, kSource);
}

// A row's bookmark: every read of it, by whatever search, is counted on the tally of the
// recordset that made it.
class RowBookmark {
public:
    // Holds a pointer to the tally, which lives in Impl behind Recordset's unique_ptr, so its
    // address stays fixed while rows move inside the vector.
    RowBookmark(int value, qint64& tally) : value_(value), tally_(&tally) {}
    // Every read adds one to the tally, which is what viewRowOfBookmark measures.
    int read() const
    {
        ++*tally_;
        return value_;
    }

private:
    int value_;
    qint64* tally_;
};

struct Row {
    QVariantList values;
    RowBookmark bookmark;
    // Deleted rows stay in rows, so view indexes and bookmarks stay valid; rebuildView skips them.
    bool deleted = false;
};

// parentField is a column of the parent whose current value the child's relationField column must
// equal.
struct ChildLink {
    QString name;
    QString parentField;
    std::shared_ptr<Recordset> recordset;
};

}  // namespace

struct Recordset::Impl {
    explicit Impl(Recordset* owner) : q(owner) {}

    Recordset* q;
    bool open = false;
    QStringList columns;
    QHash<QString, int> columnByName;   // lower-case name
    std::vector<Row> rows;
    QList<int> view;                    // indexes into rows, in view order
    // The place in view of each bookmark (-1: not in view), built on first use after the view
    // changed; every change of view drops it through viewChanged.
    mutable std::vector<int> viewRowByBookmark;
    mutable qint64 bookmarksRead = 0;       // the rows whose bookmark was read, by any call
    mutable qint64 rowsReadByLookups = 0;   // of them, those the lookups by bookmark read
    int pos = 0;                        // in view; -1 is BOF, view.size() is EOF
    bool onDeleted = false;             // the current row was deleted and stays current until a move
    // Bookmarks start at 1 and each row loaded or added takes the next, so viewRowOf can size its
    // table by this value.
    int nextBookmark = 1;
    QString filter;
    QString sort;
    std::shared_ptr<RecordsetWriter> writer;
    std::function<RecordsetData()> requery;
    std::vector<ChildLink> children;

    // A child shows only rows whose relation column equals the parent's current value.
    bool isChild = false;
    QString relationField;
    QVariant relationValue;
    bool parentHasRow = false;

    // EditAdd: the current row was added and is not stored yet; EditInProgress: a stored row has
    // unsaved changes, kept against original.
    int editMode = EditNone;
    // Where the cursor goes back to if the added row is cancelled.
    int posBeforeAdd = 0;
    QVariantList original;
    // Column indexes changed since the edit began, in order of first change, without duplicates.
    QList<int> changed;

    int columnOf(const QString& name) const { return columnByName.value(name.toLower(), -1); }
    // The lookup captures this, so it serves only parsing done while this Impl lives.
    expr::ColumnLookup lookup() const
    {
        return [this](const QString& name) { return columnOf(name); };
    }

    void requireOpen() const
    {
        if (!open)
            raise(errors::closedRecordset, QStringLiteral("Operation is not allowed when the object is closed"));
    }
    // On a deleted row there is no current row, although pos still indexes the view.
    bool hasRow() const { return open && !onDeleted && pos >= 0 && pos < view.size(); }
    void requireRow() const
    {
        requireOpen();
        if (!hasRow())
            raise(errors::noCurrentRow, QStringLiteral("Either BOF or EOF is True, or the current record has been deleted"));
    }
    // Precondition: hasRow().
    Row& currentRow() { return rows[size_t(view[pos])]; }
    const Row& currentRow() const { return rows[size_t(view[pos])]; }

    int requireColumn(const QString& name) const
    {
        const int c = columnOf(name);
        if (c < 0)
            raise(errors::unknownField, QStringLiteral("Item cannot be found in the collection: %1").arg(name));
        return c;
    }
    void requireColumnIndex(int c) const
    {
        if (c < 0 || c >= columns.size())
            raise(errors::unknownField, QStringLiteral("Item cannot be found in the collection: %1").arg(c));
    }

    void load(RecordsetData snapshot);
    void loadChildren(std::vector<ChildSnapshot> snapshots);
    void rebuildView();
    void viewChanged() { viewRowByBookmark.clear(); }
    int viewRowOf(int bookmark) const;
    int bookmarkOf(const Row& row) const { return row.bookmark.read(); }
    int bookmarkInView(int viewRow) const { return bookmarkOf(rows[size_t(view[viewRow])]); }
    bool passesRelation(const Row& row, const QCollator& collator) const;
    void sortView();
    void reset();
    void applyTexts(const QString& newFilter, const QString& newSort);
    void moveTo(int newPos);
    void followParent(const Recordset& parent);
    void updateChildren();
    void commitPending();
    void discardPending();
    RowWrite rowWrite() const;
    void insertCurrent();
    void beginEdit();
    void requireWriter() const;
    void removeCurrent();
};

// Discards any pending edit while the old rows still exist, then replaces columns and rows,
// padding a short row with nulls to the column count. The view is not rebuilt here: Open follows
// with reset, and a child waits for its parent's reset to reach followParent.
void Recordset::Impl::load(RecordsetData snapshot)
{
    discardPending();
    open = true;
    columns = snapshot.columns;
    columnByName.clear();
    // Inserted from last to first, so that with two columns of one name, in any case, the first
    // column wins.
    for (int i = columns.size() - 1; i >= 0; --i)
        columnByName.insert(columns[i].toLower(), i);
    rows.clear();
    rows.reserve(size_t(snapshot.rows.size()));
    // Bookmarks restart at 1, while the read tallies carry on across loads.
    nextBookmark = 1;
    for (QVariantList& values : snapshot.rows) {
        while (values.size() < columns.size())
            values.append(QVariant());
        rows.push_back(Row{std::move(values), RowBookmark(nextBookmark++, bookmarksRead), false});
    }
    loadChildren(std::move(snapshot.children));
}

// An existing child of the same name, in any case, is reloaded in place, so shared_ptrs that
// callers hold keep showing its data; children missing from the snapshots leave the list.
// parentHasRow starts false, so the child shows no rows until its parent's reset reaches
// followParent.
void Recordset::Impl::loadChildren(std::vector<ChildSnapshot> snapshots)
{
    std::vector<ChildLink> kept;
    for (ChildSnapshot& s : snapshots) {
        auto found = std::find_if(children.begin(), children.end(), [&](const ChildLink& link) {
            return link.name.compare(s.name, Qt::CaseInsensitive) == 0;
        });
        auto child = found != children.end() ? found->recordset : std::make_shared<Recordset>();
        child->d->isChild = true;
        child->d->relationField = s.childField;
        child->d->parentHasRow = false;
        child->d->load(std::move(s.data));
        kept.push_back(ChildLink{s.name, s.parentField, child});
    }
    children = std::move(kept);
}

// The relation column is looked up by name each time; a missing column, or a null on either side,
// shows no rows, since sameValue matches no nulls.
bool Recordset::Impl::passesRelation(const Row& row, const QCollator& collator) const
{
    if (!isChild)
        return true;
    const int c = columnOf(relationField);
    return parentHasRow && c >= 0 && expr::sameValue(row.values.value(c), relationValue, collator);
}

// The filter is parsed before the view is touched, so a bad filter raises with the old view
// intact; a bad sort raises from sortView after the view is refilled unsorted.
void Recordset::Impl::rebuildView()
{
    const expr::RowPredicate accepts = expr::parseCriteria(filter, lookup());
    const QCollator collator = expr::textCollator();
    viewChanged();
    view.clear();
    for (size_t i = 0; i < rows.size(); ++i)
        if (!rows[i].deleted && passesRelation(rows[i], collator) && accepts(rows[i].values))
            view.append(int(i));
    sortView();
}

// No sort keys leaves the view in row order.
void Recordset::Impl::sortView()
{
    const QList<expr::SortKey> keys = expr::parseSort(sort, lookup());
    if (keys.isEmpty())
        return;
    const QCollator collator = expr::textCollator();
    // Each key column as one number per row in view where its values allow; the others are
    // compared value by value.
    const QVariant null;
    std::vector<std::optional<std::vector<double>>> prepared;
    for (const expr::SortKey& key : keys) {
        std::vector<const QVariant*> values;
        values.reserve(size_t(view.size()));
        for (int row : view) {
            const QVariantList& v = rows[size_t(row)].values;
            // A row shorter than the key column sorts as null.
            values.push_back(key.column < v.size() ? &v[key.column] : &null);
        }
        prepared.push_back(expr::sortKeys(values, collator));
    }
    std::vector<int> order(size_t(view.size()));
    std::iota(order.begin(), order.end(), 0);
    // stable_sort over positions keeps rows that tie on every key in rebuildView's order, which is
    // row order. Keys are compared in turn and the first difference decides; DESC flips it, so
    // nulls come first ascending and last descending.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        for (size_t k = 0; k < size_t(keys.size()); ++k) {
            int c = 0;
            if (const auto& p = prepared[k]) {
                const double x = (*p)[size_t(a)], y = (*p)[size_t(b)];
                c = x < y ? -1 : (y < x ? 1 : 0);
            } else {
                const int column = keys[qsizetype(k)].column;
                c = expr::compareValues(rows[size_t(view[a])].values.value(column),
                                        rows[size_t(view[b])].values.value(column), collator);
            }
            if (c != 0)
                return keys[qsizetype(k)].descending ? c > 0 : c < 0;
        }
        return false;
    });
    QList<int> sorted;
    sorted.reserve(view.size());
    for (int i : order)
        sorted.append(view[i]);
    view = std::move(sorted);
}

// The table is filled on the first lookup after a view change, reading every bookmark in view
// once; later lookups read none. It always holds nextBookmark entries, at least one, so empty()
// means only "not built yet". Bookmarks outside 1 to nextBookmark - 1 give -1.
int Recordset::Impl::viewRowOf(int bookmark) const
{
    if (viewRowByBookmark.empty()) {
        viewRowByBookmark.assign(size_t(nextBookmark), -1);
        for (int i = 0; i < view.size(); ++i)
            viewRowByBookmark[size_t(bookmarkInView(i))] = i;
    }
    return bookmark > 0 && size_t(bookmark) < viewRowByBookmark.size() ? viewRowByBookmark[size_t(bookmark)] : -1;
}

// Rebuilds the rows in view and stands on the first; a filter or sort that does not fit
// the new columns is dropped and raised after the rows are shown.
void Recordset::Impl::reset()
{
    onDeleted = false;
    std::optional<RuntimeError> failure;
    try {
        if (open)
            rebuildView();
    } catch (const RuntimeError& e) {
        // The second rebuild has no filter or sort, so it cannot fail on them; the signals below
        // go out before the failure is raised, so views and children see the rebuilt rows.
        failure = e;
        filter.clear();
        sort.clear();
        rebuildView();
    }
    // The cursor lands on the first row, or at EOF when the view is empty, where pos 0 equals its
    // size.
    pos = 0;
    emit q->rowsReset();
    updateChildren();
    emit q->currentChanged();
    if (failure)
        throw *failure;
}

// Raises for a text that does not fit the columns, before anything changes.
void Recordset::Impl::applyTexts(const QString& newFilter, const QString& newSort)
{
    // Both texts are parsed first, so a bad one raises with nothing changed; a pending edit is
    // then saved, which can raise too. On a closed recordset the texts are only stored, and the
    // reset in Open drops them if they do not fit.
    if (open) {
        expr::parseCriteria(newFilter, lookup());
        expr::parseSort(newSort, lookup());
        commitPending();
    }
    filter = newFilter;
    sort = newSort;
    if (open)
        reset();
}

void Recordset::Impl::moveTo(int newPos)
{
    // A move past either end stops at BOF or EOF: with three rows, moveTo(7) lands at 3. On a
    // deleted row a move to the same pos still counts, which MoveNext relies on.
    const int bounded = std::clamp(newPos, -1, int(view.size()));
    if (bounded == pos && !onDeleted)
        return;
    pos = bounded;
    onDeleted = false;
    updateChildren();
    emit q->currentChanged();
}

// The child finds its link in the parent by object identity, to learn which parent column feeds
// its relation. Without a parent row the value stays null and no child rows pass. A pending child
// edit is dropped, not saved, before the view follows.
void Recordset::Impl::followParent(const Recordset& parent)
{
    const Impl& p = *parent.d;
    parentHasRow = p.hasRow();
    relationValue = QVariant();
    for (const ChildLink& link : p.children)
        if (link.recordset.get() == q && parentHasRow)
            relationValue = p.currentRow().values.value(p.columnOf(link.parentField));
    if (open) {
        discardPending();
        reset();
    }
}

// Each child's reset calls updateChildren in turn, so the whole tree below follows.
void Recordset::Impl::updateChildren()
{
    for (const ChildLink& link : children)
        link.recordset->d->followParent(*q);
}

// Update can raise; the callers that move then leave the cursor where it was.
void Recordset::Impl::commitPending()
{
    if (editMode != EditNone)
        q->Update();
}

// Cancelling an add hides the added row for good and returns the cursor to where it stood before
// AddNew, clamped to the shorter view; cancelling an edit restores the saved values. Nothing is
// signalled here: callers do that.
void Recordset::Impl::discardPending()
{
    if (editMode == EditAdd && hasRow()) {
        currentRow().deleted = true;
        view.removeAt(pos);
        viewChanged();
        pos = std::min(posBeforeAdd, int(view.size()));
    } else if (editMode == EditInProgress && hasRow()) {
        currentRow().values = original;
    }
    editMode = EditNone;
    original.clear();
    changed.clear();
}

// Needs a current row. original is empty for an added row, the values saved at the first change
// for an edit, and the current values when nothing is pending, as in Delete and Resync.
RowWrite Recordset::Impl::rowWrite() const
{
    RowWrite w;
    w.columns = columns;
    w.current = currentRow().values;
    w.original = editMode == EditAdd ? QVariantList() : (editMode == EditInProgress ? original : w.current);
    w.changed = changed;
    return w;
}

void Recordset::Impl::insertCurrent()
{
    // Values the writer sends back go into the columns of the same name; names with no column are
    // ignored.
    const QVariantMap filled = writer->insertRow(rowWrite());
    for (auto it = filled.begin(); it != filled.end(); ++it) {
        const int c = columnOf(it.key());
        if (c >= 0)
            currentRow().values[c] = it.value();
    }
}

void Recordset::Impl::requireWriter() const
{
    if (!writer)
        raise(errors::notUpdatable, QStringLiteral("Current Recordset does not support updating"));
}

// Only the first change saves original; in EditAdd the mode stays, so an added row is still
// inserted, not updated.
void Recordset::Impl::beginEdit()
{
    requireWriter();
    if (editMode == EditNone) {
        original = currentRow().values;
        changed.clear();
        editMode = EditInProgress;
    }
}

// The current row leaves the view and stays current until a move.
void Recordset::Impl::removeCurrent()
{
    // pos is left as it was, so it now indexes the row that followed; onDeleted hides that row
    // until the next move.
    currentRow().deleted = true;
    view.removeAt(pos);
    viewChanged();
    onDeleted = true;
    emit q->rowsReset();
    updateChildren();
    emit q->currentChanged();
}

Recordset::Recordset(QObject* parent) : QObject(parent), d(std::make_unique<Impl>(this)) {}

Recordset::Recordset(RecordsetData snapshot, QObject* parent) : Recordset(parent)
{
    Open(std::move(snapshot));
}

Recordset::~Recordset() = default;

void Recordset::Open(RecordsetData snapshot)
{
    d->load(std::move(snapshot));
    d->reset();
}

// Pending changes are discarded, not saved, and child recordsets close along with this one.
void Recordset::Close()
{
    if (!d->open)
        return;
    d->discardPending();
    d->open = false;
    d->rows.clear();
    d->view.clear();
    d->pos = 0;
    d->onDeleted = false;
    for (const ChildLink& link : d->children)
        link.recordset->Close();
    emit rowsReset();
    emit currentChanged();
}

int Recordset::State() const
{
    return d->open ? StateOpen : StateClosed;
}

void Recordset::setRequery(std::function<RecordsetData()> rerun)
{
    d->requery = std::move(rerun);
}

// A pending edit is dropped. Without a requery function the view is only rebuilt from the rows
// held, so rows deleted here stay hidden.
void Recordset::Requery()
{
    d->requireOpen();
    d->discardPending();
    if (d->requery)
        Open(d->requery());
    else
        d->reset();
}

void Recordset::setWriter(std::shared_ptr<RecordsetWriter> writer)
{
    d->writer = std::move(writer);
}

std::shared_ptr<RecordsetWriter> Recordset::writer() const
{
    return d->writer;
}

bool Recordset::isUpdatable() const
{
    return d->writer != nullptr;
}

int Recordset::columnCount() const
{
    return int(d->columns.size());
}

QStringList Recordset::columnNames() const
{
    return d->columns;
}

QString Recordset::columnName(int index) const
{
    return d->columns.value(index);
}

int Recordset::columnIndex(const QString& field) const
{
    return d->columnOf(field);
}

bool Recordset::hasField(const QString& field) const
{
    return d->columnOf(field) >= 0;
}

// On a deleted row neither Eof nor Bof is true; an empty view makes both true.
bool Recordset::Eof() const
{
    d->requireOpen();
    return !d->onDeleted && d->pos >= d->view.size();
}

bool Recordset::Bof() const
{
    d->requireOpen();
    return !d->onDeleted && (d->pos < 0 || d->view.isEmpty());
}

// On an empty view this lands at EOF.
void Recordset::MoveFirst()
{
    d->requireOpen();
    d->commitPending();
    d->moveTo(0);
}

void Recordset::MoveLast()
{
    d->requireOpen();
    d->commitPending();
    d->moveTo(d->view.isEmpty() ? 0 : int(d->view.size()) - 1);
}

void Recordset::MoveNext()
{
    d->requireOpen();
    if (d->onDeleted) {
        d->moveTo(d->pos);   // the row after the deleted one now stands at pos
        return;
    }
    // At EOF requireRow raises noCurrentRow; a pending edit is saved only when the move can
    // happen.
    if (Eof())
        d->requireRow();
    d->commitPending();
    d->moveTo(d->pos + 1);
}

void Recordset::MovePrevious()
{
    d->requireOpen();
    // From a deleted row, the row before it stands at pos - 1.
    if (d->onDeleted) {
        d->moveTo(d->pos - 1);
        return;
    }
    if (Bof())
        d->requireRow();
    d->commitPending();
    d->moveTo(d->pos - 1);
}

void Recordset::Move(int rows)
{
    d->requireOpen();
    // Move(0) does nothing, not even saving a pending edit. Otherwise an overshoot stops at BOF or
    // EOF: Move(-10) from the second row lands at BOF.
    if (rows == 0)
        return;
    if ((rows > 0 && Eof()) || (rows < 0 && Bof()))
        d->requireRow();
    d->commitPending();
    d->moveTo(d->pos + rows);
}

int Recordset::AbsolutePosition() const
{
    d->requireOpen();
    // BOF is checked first, so an empty view reports BOF.
    if (Bof())
        return PositionBOF;
    if (Eof())
        return PositionEOF;
    // Positions count from 1; a deleted row has none.
    return d->onDeleted ? PositionUnknown : d->pos + 1;
}

void Recordset::setAbsolutePosition(int position)
{
    d->requireOpen();
    if (position < 1 || position > d->view.size())
        raise(errors::wrongArguments, QStringLiteral("Position %1 is out of range").arg(position));
    d->commitPending();
    d->moveTo(position - 1);
}

int Recordset::RecordCount() const
{
    d->requireOpen();
    return int(d->view.size());
}

QVariant Recordset::field(const QString& name) const
{
    // The field is checked before the row, so an unknown name raises unknownField even at EOF.
    const int c = d->requireColumn(name);
    d->requireRow();
    return d->currentRow().values.value(c);
}

QVariant Recordset::field(int index) const
{
    d->requireColumnIndex(index);
    d->requireRow();
    return d->currentRow().values.value(index);
}

void Recordset::setField(const QString& name, const QVariant& value)
{
    setField(d->requireColumn(name), value);
}

// The value goes into the row at once; the first change starts an edit, which needs a writer, and
// the index joins changed only once.
void Recordset::setField(int index, const QVariant& value)
{
    d->requireColumnIndex(index);
    d->requireRow();
    d->beginEdit();
    d->currentRow().values[index] = value;
    if (!d->changed.contains(index))
        d->changed.append(index);
    emit rowValuesChanged(d->pos);
}

// Reads by view row without moving the cursor or raising; out of range or closed gives an empty
// value.
QVariant Recordset::valueAt(int viewRow, int column) const
{
    if (!d->open || viewRow < 0 || viewRow >= d->view.size())
        return {};
    return d->rows[size_t(d->view[viewRow])].values.value(column);
}

QVariantList Recordset::rowAt(int viewRow) const
{
    if (!d->open || viewRow < 0 || viewRow >= d->view.size())
        return {};
    return d->rows[size_t(d->view[viewRow])].values;
}

// 0 means no row, since real bookmarks start at 1; the read counts toward the bookmark tally.
int Recordset::bookmarkAt(int viewRow) const
{
    if (!d->open || viewRow < 0 || viewRow >= d->view.size())
        return 0;
    return d->bookmarkInView(viewRow);
}

// Counts only the bookmark reads the lookup itself makes: with 500 rows in view, the first lookup
// after a view change adds 500 and the next ones add 0.
int Recordset::viewRowOfBookmark(int bookmark) const
{
    const qint64 before = d->bookmarksRead;
    const int row = d->open ? d->viewRowOf(bookmark) : -1;
    d->rowsReadByLookups += d->bookmarksRead - before;
    return row;
}

qint64 Recordset::rowsReadByBookmarkLookups() const
{
    return d->rowsReadByLookups;
}

int Recordset::currentViewRow() const
{
    return d->hasRow() ? d->pos : -1;
}

QString Recordset::Filter() const
{
    return d->filter;
}

void Recordset::setFilter(const QString& criteria)
{
    d->applyTexts(criteria, d->sort);
}

QString Recordset::Sort() const
{
    return d->sort;
}

void Recordset::setSort(const QString& order)
{
    d->applyTexts(d->filter, order);
}

ViewSettings Recordset::viewSettings() const
{
    return ViewSettings{d->filter, d->sort};
}

void Recordset::applyViewSettings(const ViewSettings& settings)
{
    d->applyTexts(settings.filter, settings.sort);
}

// The criterion is parsed before moving, so a bad one raises with the cursor in place. The search
// starts at the current row plus skipRows and stops at the first match; no match ends at BOF or
// EOF: with five rows, Find("a = 1", 1) from the third checks the fourth and fifth, then lands at
// EOF.
void Recordset::Find(const QString& criterion, int skipRows, bool backward)
{
    d->requireOpen();
    d->commitPending();
    const expr::RowPredicate matches = expr::parseCriteria(criterion, d->lookup());
    const int step = backward ? -1 : 1;
    const int size = int(d->view.size());
    const bool stepOffDeleted = d->onDeleted && backward;   // forward, the next row already stands at pos
    int i = std::clamp(d->pos, 0, std::max(size - 1, 0)) + step * (skipRows + (stepOffDeleted ? 1 : 0));
    // Forward from EOF there is nothing to search, so the cursor stays at EOF.
    if (d->pos >= size && !backward)
        i = size;
    for (; i >= 0 && i < size; i += step)
        if (matches(d->rows[size_t(d->view[i])].values))
            break;
    d->moveTo(i);
}

int Recordset::Bookmark() const
{
    d->requireRow();
    return d->bookmarkOf(d->currentRow());
}

// A bookmark of a row that is filtered out of view or deleted raises like an unknown one; the
// lookup goes through viewRowOfBookmark, so it is counted.
void Recordset::setBookmark(int bookmark)
{
    d->requireOpen();
    const int row = viewRowOfBookmark(bookmark);
    if (row < 0)
        raise(errors::wrongArguments, QStringLiteral("Bookmark %1 is not valid").arg(bookmark));
    d->commitPending();
    d->moveTo(row);
}

// A pending edit is saved first. A child's new row gets the parent's current relation value,
// marked changed so the writer receives it. The row goes to the end of the view whatever the sort,
// and stays there until the next reset.
void Recordset::AddNew()
{
    d->requireOpen();
    d->requireWriter();
    d->commitPending();
    Row row{QVariantList(d->columns.size()), RowBookmark(d->nextBookmark++, d->bookmarksRead), false};
    d->changed.clear();
    const int relation = d->isChild ? d->columnOf(d->relationField) : -1;
    if (relation >= 0 && d->parentHasRow) {
        row.values[relation] = d->relationValue;
        d->changed.append(relation);
    }
    d->rows.push_back(std::move(row));
    d->view.append(int(d->rows.size()) - 1);
    d->viewChanged();
    d->editMode = EditAdd;
    d->original.clear();
    d->posBeforeAdd = d->pos;
    d->pos = int(d->view.size()) - 1;
    d->onDeleted = false;
    emit rowsReset();
    d->updateChildren();
    emit currentChanged();
}

void Recordset::Update()
{
    // Nothing pending: the writer is not called.
    if (d->editMode == EditNone)
        return;
    d->requireRow();
    try {
        // An edit with no changed columns is not sent to the writer.
        if (d->editMode == EditAdd)
            d->insertCurrent();
        else if (!d->changed.isEmpty())
            d->writer->updateRow(d->rowWrite());
    } catch (...) {
        // A refused row is dropped, so that the next edit or add is not blocked by it.
        CancelUpdate();
        throw;
    }
    // Children follow again, as the saved row may carry a new relation value.
    d->editMode = EditNone;
    d->original.clear();
    d->changed.clear();
    emit rowValuesChanged(d->pos);
    d->updateChildren();
}

void Recordset::CancelUpdate()
{
    // Cancelling an add changes the view, so it signals a reset; cancelling an edit restores only
    // one row's values.
    const bool wasAdd = d->editMode == EditAdd;
    const int row = d->pos;
    d->discardPending();
    if (wasAdd) {
        emit rowsReset();
        d->updateChildren();
        emit currentChanged();
    } else if (d->hasRow()) {
        emit rowValuesChanged(row);
    }
}

void Recordset::Delete()
{
    d->requireRow();
    d->requireWriter();
    // An added row that was never stored is only cancelled, without the writer. Otherwise pending
    // changes are reverted first, so the writer gets the row's stored values; if the writer
    // raises, the row stays.
    if (d->editMode == EditAdd) {
        CancelUpdate();
        return;
    }
    d->discardPending();
    d->writer->deleteRow(d->rowWrite());
    d->removeCurrent();
}

bool Recordset::Resync()
{
    d->requireRow();
    d->requireWriter();
    // An edit is cancelled before reading back. A row the writer no longer finds is removed as if
    // deleted and false is returned; otherwise the stored values overwrite the columns of the same
    // name.
    if (d->editMode == EditAdd)
        raise(errors::noCurrentRow, QStringLiteral("The added row is not stored yet"));
    if (d->editMode != EditNone)
        CancelUpdate();
    const std::optional<QVariantMap> stored = d->writer->storedRow(d->rowWrite());
    if (!stored) {
        d->removeCurrent();
        return false;
    }
    Row& row = d->currentRow();
    for (auto it = stored->cbegin(); it != stored->cend(); ++it)
        if (const int c = d->columnOf(it.key()); c >= 0)
            row.values[c] = it.value();
    emit rowValuesChanged(d->pos);
    d->updateChildren();
    return true;
}

int Recordset::editMode() const
{
    return d->editMode;
}

std::shared_ptr<Recordset> Recordset::child(const QString& name) const
{
    for (const ChildLink& link : d->children)
        if (link.name.compare(name, Qt::CaseInsensitive) == 0)
            return link.recordset;
    raise(errors::unknownName, QStringLiteral("Item cannot be found in the collection: %1").arg(name));
}

QStringList Recordset::childNames() const
{
    QStringList names;
    for (const ChildLink& link : d->children)
        names.append(link.name);
    return names;
}

bool Recordset::isChild() const
{
    return d->isChild;
}

// A top-level recordset gives its view, filtered and sorted; a child gives every row not deleted,
// whatever its relation or filter, so the snapshot holds the child rows of every parent row.
RecordsetData Recordset::snapshot() const
{
    RecordsetData data;
    if (!d->open)
        return data;
    data.columns = d->columns;
    if (d->isChild) {
        for (const Row& row : d->rows)
            if (!row.deleted)
                data.rows.append(row.values);
    } else {
        for (int index : d->view)
            data.rows.append(d->rows[size_t(index)].values);
    }
    for (const ChildLink& link : d->children)
        data.children.push_back(
            ChildSnapshot{link.name, link.parentField, link.recordset->d->relationField, link.recordset->snapshot()});
    return data;
}

}  // namespace data
