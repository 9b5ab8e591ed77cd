/*
 * Presents a shared Recordset as a flat Qt table model for grid views. Each row in view becomes a
 * model row. The declared columns, or every recordset column when none are declared, become model
 * columns, each mapped to a recordset field index that reset caches. The model follows the
 * recordset's rowsReset and rowValuesChanged signals, either resetting or refreshing one row.
 * setData converts the typed value, positions the recordset by bookmark (or calls AddNew for the
 * optional trailing new-row line), writes the field and calls Update at once; a RuntimeError
 * cancels the pending change and is reported through writeRefused.
 */
#include "platform/data/RecordsetModel.h"

#include "platform/CzechFormat.h"
#include "platform/RuntimeError.h"
#include "platform/data/Recordset.h"

#include <QDateTime>
#include <climits>

namespace data {

RecordsetModel::RecordsetModel(QObject* parent) : QAbstractTableModel(parent) {}

RecordsetModel::~RecordsetModel()
{
    // The recordset is held by shared_ptr and may outlive this model, so its connections are
    // dropped explicitly.
    for (const auto& c : connections_)
        disconnect(c);
}

void RecordsetModel::setRecordset(std::shared_ptr<Recordset> recordset)
{
    // The old connections are dropped inside the reset so signals from the previous recordset no
    // longer reach this model once views see the new one.
    beginResetModel();
    for (const auto& c : connections_)
        disconnect(c);
    connections_.clear();
    recordset_ = std::move(recordset);
    connectRecordset();
    reset();
    endResetModel();
}

std::shared_ptr<Recordset> RecordsetModel::recordset() const
{
    return recordset_;
}

void RecordsetModel::connectRecordset()
{
    if (!recordset_)
        return;
    // rowsReset covers new rows, close, filter, sort, added and deleted rows, so the column
    // mapping and row count are both recomputed.
    connections_.append(connect(recordset_.get(), &Recordset::rowsReset, this, [this] {
        beginResetModel();
        reset();
        endResetModel();
    }));
    connections_.append(connect(recordset_.get(), &Recordset::rowValuesChanged, this, [this](int row) {
        // Rows outside the current count are ignored, and so is any signal when no columns are
        // shown, because index() would give invalid indexes.
        if (row >= 0 && row < rowCount() && columnCount() > 0)
            emit dataChanged(index(row, 0), index(row, columnCount() - 1));
    }));
}

void RecordsetModel::setColumns(const QList<ModelColumn>& columns)
{
    beginResetModel();
    declared_ = columns;
    reset();
    endResetModel();
}

QList<ModelColumn> RecordsetModel::columns() const
{
    return shown_;
}

QString RecordsetModel::fieldOf(int column) const
{
    return shown_.value(column).field;
}

void RecordsetModel::setEditable(bool editable)
{
    if (editable_ == editable)
        return;
    // Only the new-row line changes the number of rows.
    if (newRowLine_)
        beginResetModel();
    editable_ = editable;
    if (newRowLine_)
        endResetModel();
}

void RecordsetModel::setNewRowLine(bool shown)
{
    if (newRowLine_ == shown)
        return;
    beginResetModel();
    newRowLine_ = shown;
    endResetModel();
}

bool RecordsetModel::hasNewRowLine() const
{
    return newRowLine_;
}

void RecordsetModel::setNewRowValues(const QVariantMap& values)
{
    newRowValues_ = values;
}

void RecordsetModel::setCurrentRowMarked(bool marked)
{
    currentRowMarked_ = marked;
}

void RecordsetModel::setNewRowSignalsOnly(bool only)
{
    newRowSignalsOnly_ = only;
}

bool RecordsetModel::isNewRowLine(int row) const
{
    // The new-row line sits one past the last record: with 5 records, row 5 is the new line and
    // rowCount gives 6.
    return newRowLine_ && editable_ && recordset_ && recordset_->isOpen() && recordset_->isUpdatable()
           && row == recordCount();
}

bool RecordsetModel::isEditable() const
{
    return editable_;
}

// Recomputes the columns shown and where their fields are in the recordset.
void RecordsetModel::reset()
{
    shown_ = declared_;
    // Without declared columns, each recordset column is shown with its field name as caption. A
    // field the recordset lacks maps to -1, and its cells then read as null.
    if (shown_.isEmpty() && recordset_)
        for (const QString& name : recordset_->columnNames())
            shown_.append(ModelColumn{name, name});
    fieldIndex_.clear();
    for (const ModelColumn& c : shown_)
        fieldIndex_.append(recordset_ ? recordset_->columnIndex(c.field) : -1);
}

int RecordsetModel::recordCount() const
{
    // A closed or missing recordset counts as zero records.
    return recordset_ && recordset_->isOpen() ? recordset_->RecordCount() : 0;
}

int RecordsetModel::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid() || !recordset_ || !recordset_->isOpen())
        return 0;
    return recordCount() + (isNewRowLine(recordCount()) ? 1 : 0);
}

int RecordsetModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(shown_.size());
}

QVariant RecordsetModel::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const int field = fieldIndex_.value(index.column(), -1);
    const bool newLine = isNewRowLine(index.row());
    // The new-row line and unmapped columns give a null QVariant, which displays as empty text.
    const QVariant value = field < 0 || newLine ? QVariant() : recordset_->valueAt(index.row(), field);
    switch (role) {
    case Qt::DisplayRole:
        return displayText(value, shown_.value(index.column()));
    case Qt::EditRole:
        return value;
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(alignmentOf(value, shown_.value(index.column())));
    default:
        return {};
    }
}

Qt::Alignment RecordsetModel::alignmentOf(const QVariant& value, const ModelColumn& column)
{
    // An explicit column alignment wins; otherwise Double, Int and LongLong values align right and
    // all others left, both vertically centred.
    if (column.alignment != Qt::Alignment())
        return column.alignment;
    const bool number = value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Int
                        || value.typeId() == QMetaType::LongLong;
    return (number ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
}

QVariant RecordsetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Vertical) {   // row selectors carry no numbers
        // The arrow appears only on the recordset's current view row while marking is on;
        // currentViewRow gives -1 at BOF, EOF or on a deleted row, so no header is marked then.
        const bool current = currentRowMarked_ && recordset_ && section == recordset_->currentViewRow();
        return current ? QStringLiteral("\u25B6") : QString();
    }
    return shown_.value(section).caption;
}

Qt::ItemFlags RecordsetModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    // A cell is editable only when the model is editable, the recordset updatable, the column
    // mapped and not read-only, and, with newRowSignalsOnly_ set, the row is not the new-row line.
    if (index.isValid() && editable_ && recordset_ && recordset_->isUpdatable() && fieldIndex_.value(index.column(), -1) >= 0
        && !shown_.value(index.column()).readOnly && !(newRowSignalsOnly_ && isNewRowLine(index.row())))
        f |= Qt::ItemIsEditable;
    return f;
}

// The value a typed cell stores, or nullopt after telling why it is refused.
std::optional<QVariant> RecordsetModel::storedValue(const ModelColumn& column, const QVariant& typed)
{
    // Without a wholeNumberRefusal text the typed value is stored unchanged. Otherwise " 42 "
    // gives 42, blank text gives null, and "4.5" or "3000000000" is refused with wrongArguments.
    if (column.wholeNumberRefusal.isEmpty())
        return typed;
    const QString text = typed.toString().trimmed();
    if (text.isEmpty())
        return QVariant();
    bool ok = false;
    const qlonglong number = text.toLongLong(&ok);
    if (!ok || number < INT_MIN || number > INT_MAX) {
        emit writeRefused(RefusedWrite{RefusedWrite::Kind::Value, errors::wrongArguments, column.wholeNumberRefusal});
        return std::nullopt;
    }
    return QVariant(int(number));
}

// Runs change and stores the row (viewRow, or a new one when -1); a refused write leaves nothing
// pending and is reported.
bool RecordsetModel::storeRow(int viewRow, const std::function<void()>& change)
{
    // Any RuntimeError from the change (AddNew, setBookmark, setField) or from Update lands here;
    // CancelUpdate then drops an added row or the pending edit, so nothing stays pending.
    try {
        change();
        recordset_->Update();
        return true;
    } catch (const RuntimeError& e) {
        recordset_->CancelUpdate();
        emit writeRefused(refusalAfter(*recordset_, viewRow, e));
        return false;
    }
}

bool RecordsetModel::addRow(int column, const QVariant& value)
{
    return storeRow(-1, [&] {
        recordset_->AddNew();
        // Default values go in before the typed value, so the typed cell wins when the same field
        // appears in both.
        for (auto it = newRowValues_.cbegin(); it != newRowValues_.cend(); ++it)
            recordset_->setField(it.key(), it.value());
        recordset_->setField(fieldIndex_[column], value);
    });
}

// A grid edit changes the row and stores it at once; a failure reaches the caller.
bool RecordsetModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable))
        return false;
    const std::optional<QVariant> stored = storedValue(shown_.value(index.column()), value);
    if (!stored)
        return false;
    if (isNewRowLine(index.row())) {
        // A blank entry on the new-row line adds no row and reports no change.
        if (stored->isNull() || (stored->typeId() == QMetaType::QString && stored->toString().isEmpty()))
            return false;
        return addRow(index.column(), *stored);
    }
    return storeRow(index.row(), [&] {
        // Moving by bookmark selects the edited row however the view is filtered or sorted; under
        // the Recordset rules, moving off a changed row writes that row first.
        recordset_->setBookmark(recordset_->bookmarkAt(index.row()));
        recordset_->setField(fieldIndex_[index.column()], *stored);
    });
}

QString RecordsetModel::displayText(const QVariant& value, const ModelColumn& column)
{
    // For columns with a trueText, a nonzero number or the text "true" (any case) shows trueText
    // and anything else shows falseText; null values fall through to the plain overload and show
    // empty.
    if (column.trueText.isEmpty() || value.isNull() || !value.isValid())
        return displayText(value);
    const bool set = value.toDouble() != 0 || value.toString().compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
    return set ? column.trueText : column.falseText;
}

QString RecordsetModel::displayText(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return {};
    switch (value.typeId()) {
    case QMetaType::QDate:
        return czech::formatDate(value.toDate());
    case QMetaType::QDateTime: {
        const QDateTime dt = value.toDateTime();
        // A date-time at exactly midnight is shown as a date alone.
        return dt.time() == QTime(0, 0) ? czech::formatDate(dt.date()) : czech::formatDateTime(dt);
    }
    case QMetaType::Double:
    case QMetaType::Float:
        return czech::formatNumber(value.toDouble());
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("Pravda") : QStringLiteral("Nepravda");
    default:
        return value.toString();
    }
}

}  // namespace data
