#pragma once
#include "platform/data/RefusedWrite.h"

#include <QAbstractTableModel>
#include <QList>
#include <QMetaObject>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <optional>

namespace data {

class Recordset;

struct ModelColumn {
    QString field;
    QString caption;
    Qt::Alignment alignment = {};   // empty: numbers right, the rest left
    QString trueText{}, falseText{};   // a truth value's texts (any number but 0 is true); empty: the value
    bool readOnly = false;          // never edited in a view
    // Takes only whole numbers (an empty cell stores Null); other text is refused with this message.
    QString wholeNumberRefusal{};
};

// Lets any Qt view show the rows in view of a recordset (filter and sort applied).
class RecordsetModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit RecordsetModel(QObject* parent = nullptr);
    ~RecordsetModel() override;

    void setRecordset(std::shared_ptr<Recordset> recordset);
    std::shared_ptr<Recordset> recordset() const;

    // Empty: every field of the recordset, captioned by its name.
    void setColumns(const QList<ModelColumn>& columns);
    QList<ModelColumn> columns() const;   // as shown
    QString fieldOf(int column) const;

    void setEditable(bool editable);      // edits write the row through the recordset's Update
    bool isEditable() const;

    // An empty last line: a value typed into it adds a row (AddNew, these values, the typed
    // cell, Update). Shown only while the model is editable.
    void setNewRowLine(bool shown);
    bool hasNewRowLine() const;
    void setNewRowValues(const QVariantMap& values);
    bool isNewRowLine(int row) const;
    // The empty last line is shown but not edited: the view's owner adds its rows its own way.
    void setNewRowSignalsOnly(bool only);
    bool newRowSignalsOnly() const { return newRowSignalsOnly_; }
    // The row selector of the recordset's current row shows an arrow.
    void setCurrentRowMarked(bool marked);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

    static QString displayText(const QVariant& value);   // Czech dates and numbers
    static QString displayText(const QVariant& value, const ModelColumn& column);   // with its truth texts
    static Qt::Alignment alignmentOf(const QVariant& value, const ModelColumn& column);   // numbers right

signals:
    // An edit that was refused and stored nothing. After a row conflict the row shows what the
    // database holds, or has left the rows when it is gone; otherwise it keeps its values.
    void writeRefused(const data::RefusedWrite& refusal);

private:
    void reset();
    void connectRecordset();
    int recordCount() const;
    std::optional<QVariant> storedValue(const ModelColumn& column, const QVariant& typed);
    bool storeRow(int viewRow, const std::function<void()>& change);
    bool addRow(int column, const QVariant& value);

    std::shared_ptr<Recordset> recordset_;
    QList<ModelColumn> declared_;
    QList<ModelColumn> shown_;
    QList<int> fieldIndex_;
    bool editable_ = false;
    bool newRowLine_ = false;
    bool newRowSignalsOnly_ = false;
    bool currentRowMarked_ = false;
    QVariantMap newRowValues_;
    QList<QMetaObject::Connection> connections_;
};

}  // namespace data
