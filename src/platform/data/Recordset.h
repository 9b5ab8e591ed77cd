#pragma once
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace data {

class RecordsetWriter;
struct ChildSnapshot;

// Error numbers the recordset raises (as RuntimeError::number()).
namespace errors {
constexpr int noCurrentRow = 3021;        // BOF or EOF, or the current row was deleted
constexpr int wrongArguments = 3001;      // a filter, sort or find text it cannot read
constexpr int closedRecordset = 3704;     // operation on a closed recordset
constexpr int notUpdatable = 3251;        // edit of a read-only recordset
constexpr int unknownField = 3265;        // no field of that name
constexpr int unknownName = 3265;         // no command or child recordset of that name
constexpr int rowConflict = -2147217864;  // the row was changed or deleted by someone else
constexpr int commandFailed = -2147217900;// the database refused a statement
constexpr int integrityViolation = -2147217873;   // a key, foreign key, unique or not-null rule
}  // namespace errors

// One query result as the catalogue hands it over: column names and rows of values,
// optionally with child results related to the rows (shape commands).
struct RecordsetData {
    QStringList columns;
    QList<QVariantList> rows;
    std::vector<ChildSnapshot> children;
};

// A child result: all its rows; the recordset shows those whose childField equals the
// parent's current parentField.
struct ChildSnapshot {
    QString name;
    QString parentField;
    QString childField;
    RecordsetData data;
};

// Carried from one recordset object to another when a command is re-run into a new object.
struct ViewSettings {
    QString filter;
    QString sort;
};

// Client-side snapshot of a query result with a current row, shared by every window.
class Recordset : public QObject {
    Q_OBJECT
public:
    enum ObjectState { StateClosed = 0, StateOpen = 1 };
    enum EditMode { EditNone = 0, EditInProgress = 1, EditAdd = 2 };
    enum Position { PositionUnknown = -1, PositionBOF = -2, PositionEOF = -3 };

    explicit Recordset(QObject* parent = nullptr);
    explicit Recordset(RecordsetData snapshot, QObject* parent = nullptr);
    ~Recordset() override;

    // Life cycle. Open replaces the rows and keeps Filter and Sort; the current row is the first.
    void Open(RecordsetData snapshot);
    void Close();                       // keeps Filter and Sort; closing a closed one does nothing
    int State() const;                  // an ObjectState
    bool isOpen() const { return State() == StateOpen; }
    void setRequery(std::function<RecordsetData()> rerun);   // how Requery gets fresh rows
    void Requery();

    // Editable recordsets write through a writer; without one the recordset is read-only.
    void setWriter(std::shared_ptr<RecordsetWriter> writer);
    std::shared_ptr<RecordsetWriter> writer() const;
    bool isUpdatable() const;

    // Columns; names are found without regard to letter case.
    int columnCount() const;
    QStringList columnNames() const;
    QString columnName(int index) const;
    int columnIndex(const QString& field) const;   // -1 when there is none
    bool hasField(const QString& field) const;

    // Current row.
    bool Eof() const;
    bool Bof() const;
    void MoveFirst();
    void MoveLast();
    void MoveNext();
    void MovePrevious();
    void Move(int rows);                 // relative to the current row
    int AbsolutePosition() const;        // 1-based, or a Position value
    void setAbsolutePosition(int position);
    int RecordCount() const;             // rows that pass the filter (or relation)

    // Fields of the current row. A field gives a value or a null QVariant.
    QVariant field(const QString& name) const;
    QVariant field(int index) const;
    void setField(const QString& name, const QVariant& value);
    void setField(int index, const QVariant& value);

    // Rows in view (after filter, relation and sort), 0-based, without moving.
    QVariant valueAt(int viewRow, int column) const;
    QVariantList rowAt(int viewRow) const;
    int bookmarkAt(int viewRow) const;
    int viewRowOfBookmark(int bookmark) const;   // -1 when not in view
    // Rows whose bookmark the calls of viewRowOfBookmark have read so far, in whatever way:
    // the rows in view once per change of view.
    qint64 rowsReadByBookmarkLookups() const;
    int currentViewRow() const;                  // -1 at BOF, EOF or on a deleted row

    // Filter ("fakturovano = false", "id = 5 AND druh = 'x'", "" for none) and sort
    // ("provozovatel_nazev ASC", "a DESC, b"); both stay on the object across Close/Open.
    QString Filter() const;
    void setFilter(const QString& criteria);
    QString Sort() const;
    void setSort(const QString& order);
    ViewSettings viewSettings() const;
    void applyViewSettings(const ViewSettings& settings);

    // Moves to the first matching row from the current one (skipping skipRows first);
    // ends at EOF (or BOF backwards) when nothing matches.
    void Find(const QString& criterion, int skipRows = 0, bool backward = false);

    // Stable per row (row number in the snapshot, from 1); survives filter and sort.
    int Bookmark() const;
    void setBookmark(int bookmark);

    // Edits. Moving off a changed row writes it first, as Update does. A write the writer
    // refuses raises and drops the pending change (an added row goes, an edited row reads again).
    void AddNew();
    void Update();
    void CancelUpdate();
    void Delete();                       // the deleted row stays current until a move
    // Reads the current (stored) row again through the writer, dropping a pending change: it
    // takes the values the database holds now, or, when it is gone, leaves the view as after
    // Delete. False when it is gone.
    bool Resync();
    int editMode() const;

    // Child recordsets of a shape command, following this recordset's current row.
    std::shared_ptr<Recordset> child(const QString& name) const;   // raises unknownName
    QStringList childNames() const;
    bool isChild() const;

    // The rows in view, and every row of each child result (to any depth), as a new
    // recordset loads them; a closed recordset gives no columns and no rows.
    RecordsetData snapshot() const;

signals:
    void currentChanged();               // the current row moved (or its recordset changed)
    void rowsReset();                    // new rows, closed, filter or sort, rows added or deleted
    void rowValuesChanged(int viewRow);  // values of one row in view changed

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

}  // namespace data
