#pragma once
#include <QComboBox>
#include <QMetaObject>
#include <QVariant>
#include <memory>

namespace data {

class Recordset;
class RecordsetSource;

// Makes a combo editable with the text kept as typed: no completer, which ignores the letter
// case and puts its list entry in place of the typed text when the focus leaves, and no entry
// added by Enter.
void makeEditableAsTyped(QComboBox* combo);

// A combo whose list comes from a recordset: shows ListField, bound to BoundColumn.
class DataCombo : public QComboBox {
    Q_OBJECT
public:
    enum ComboStyle { DropdownCombo = 0, SimpleCombo = 1, DropdownList = 2 };

    explicit DataCombo(QWidget* parent = nullptr);
    ~DataCombo() override;

    void setSource(RecordsetSource* source);
    RecordsetSource* source() const;
    QString RowMember() const;
    void setRowMember(const QString& name);                 // binds by command name; "" empties
    void setRowRecordset(std::shared_ptr<Recordset> recordset);
    std::shared_ptr<Recordset> rowRecordset() const;
    QString ListField() const;
    void setListField(const QString& field);
    QString BoundColumn() const;
    void setBoundColumn(const QString& field);
    void ReFill();                                          // rereads the list from the recordset

    int comboStyle() const;
    void setComboStyle(int style);

    // Setting Text selects the entry of that text (letter case ignored) when there is one.
    QString Text() const;
    void setText(const QString& text);
    bool MatchedWithList() const;
    QVariant boundValue() const;      // BoundColumn of the matched entry, null when none
    qint32 BoundText() const;         // the bound value as an id, 0 when none
    void setBoundText(qint32 id);     // selects the entry bound to id, else empties the text

signals:
    void Change();                    // the text changed, by the user or by code

private:
    void fill();
    int matchingRow(const QString& text) const;
    void onTextChanged();

    RecordsetSource* source_ = nullptr;
    QString rowMember_;
    std::shared_ptr<Recordset> recordset_;
    QString listField_;
    QString boundColumn_;
    QList<QVariant> boundValues_;
    int style_ = DropdownCombo;
    bool filling_ = false;
    QString lastText_;
    QMetaObject::Connection resetConnection_;
};

}  // namespace data
