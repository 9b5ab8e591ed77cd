/*
 * A combo box filled from a recordset's rows: fill copies the ListField column into the items and
 * keeps the BoundColumn values in boundValues_, one per item, rebuilding whenever the recordset,
 * the fields or its rows change. Text is matched to the items ignoring letter case, and the bound
 * value is that of the matched item. Change is raised only when the text differs from the last one
 * seen, and not while fill rebuilds the list.
 */
#include "platform/widgets/DataCombo.h"

#include "platform/RuntimeError.h"
#include "platform/data/Recordset.h"
#include "platform/data/RecordsetModel.h"
#include "platform/data/RecordsetSource.h"

#include <QLineEdit>

namespace data {

void makeEditableAsTyped(QComboBox* combo)
{
    combo->setEditable(true);
    combo->setInsertPolicy(QComboBox::NoInsert);
    combo->setCompleter(nullptr);
}

DataCombo::DataCombo(QWidget* parent) : QComboBox(parent)
{
    setComboStyle(DropdownCombo);
    connect(this, &QComboBox::currentTextChanged, this, [this] { onTextChanged(); });
}

DataCombo::~DataCombo()
{
    // The recordset is shared and may outlive the combo; without this a later row reset would call
    // fill on a destroyed object.
    disconnect(resetConnection_);
    blockSignals(true);   // the base class may change its text while our members are gone
}

void DataCombo::setSource(RecordsetSource* source)
{
    source_ = source;
}

RecordsetSource* DataCombo::source() const
{
    return source_;
}

QString DataCombo::RowMember() const
{
    return rowMember_;
}

void DataCombo::setRowMember(const QString& name)
{
    if (!name.isEmpty() && !source_)
        throw RuntimeError(errors::unknownName, QStringLiteral("The combo has no data source for %1").arg(name),
                           QStringLiteral("DataCombo"));
    // rowMember_ changes only after recordsetFor has returned, so a lookup that throws leaves the
    // old binding.
    std::shared_ptr<Recordset> rs = name.isEmpty() ? nullptr : source_->recordsetFor(name);
    rowMember_ = name;
    setRowRecordset(std::move(rs));
}

void DataCombo::setRowRecordset(std::shared_ptr<Recordset> recordset)
{
    disconnect(resetConnection_);
    recordset_ = std::move(recordset);
    // Kept as a connection so the next recordset can replace it; any reset of the rows refills the
    // list.
    if (recordset_)
        resetConnection_ = connect(recordset_.get(), &Recordset::rowsReset, this, [this] { fill(); });
    fill();
}

std::shared_ptr<Recordset> DataCombo::rowRecordset() const
{
    return recordset_;
}

QString DataCombo::ListField() const
{
    return listField_;
}

void DataCombo::setListField(const QString& field)
{
    listField_ = field;
    fill();
}

QString DataCombo::BoundColumn() const
{
    return boundColumn_;
}

void DataCombo::setBoundColumn(const QString& field)
{
    boundColumn_ = field;
    fill();
}

void DataCombo::ReFill()
{
    fill();
}

int DataCombo::comboStyle() const
{
    return style_;
}

void DataCombo::setComboStyle(int style)
{
    style_ = style;
    // SimpleCombo gets the same editable combo as DropdownCombo.
    if (style == DropdownList)
        setEditable(false);
    else
        makeEditableAsTyped(this);
}

// Rereads the list from the recordset's rows in view; the text stays as it was.
void DataCombo::fill()
{
    filling_ = true;
    const QString keep = lastText_;
    clear();
    boundValues_.clear();
    if (recordset_ && recordset_->isOpen()) {
        const int listCol = recordset_->columnIndex(listField_);
        // Without a BoundColumn the shown text doubles as the bound value.
        const int boundCol = recordset_->columnIndex(boundColumn_.isEmpty() ? listField_ : boundColumn_);
        for (int row = 0; row < recordset_->RecordCount(); ++row) {
            addItem(RecordsetModel::displayText(recordset_->valueAt(row, listCol)));
            boundValues_.append(recordset_->valueAt(row, boundCol));
        }
    }
    // Put back through setText so the text picks its entry in the new list, with filling_ keeping
    // Change from being raised; in a DropdownList a text without an entry leaves the combo empty.
    setText(keep);
    filling_ = false;
}

int DataCombo::matchingRow(const QString& text) const
{
    // The first entry wins when several differ only by case.
    for (int i = 0; i < count(); ++i)
        if (itemText(i).compare(text, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

void DataCombo::onTextChanged()
{
    const QString text = Text();
    if (filling_ || text == lastText_)
        return;
    lastText_ = text;
    emit Change();
}

QString DataCombo::Text() const
{
    return currentText();
}

void DataCombo::setText(const QString& text)
{
    const int row = matchingRow(text);
    setCurrentIndex(row);
    // An editable combo shows the entry's own spelling: "abc" with an entry "ABC" shows "ABC".
    if (isEditable())
        setEditText(row >= 0 ? itemText(row) : text);
    onTextChanged();
}

bool DataCombo::MatchedWithList() const
{
    return matchingRow(Text()) >= 0;
}

QVariant DataCombo::boundValue() const
{
    const int row = matchingRow(Text());
    return row < 0 ? QVariant() : boundValues_.value(row);
}

qint32 DataCombo::BoundText() const
{
    return boundValue().toInt();
}

void DataCombo::setBoundText(qint32 id)
{
    for (int i = 0; i < boundValues_.size(); ++i)
        if (!boundValues_[i].isNull() && boundValues_[i].toLongLong() == id) {
            setText(itemText(i));
            return;
        }
    setText(QString());
}

}  // namespace data
