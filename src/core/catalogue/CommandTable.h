#pragma once
#include <QList>
#include <QString>

// The declaration of every command of the catalogue DE1, as data.
namespace catalogue {

enum class CommandKind { Procedure, Sql, Table };

// What the command's recordset allows; None: the command returns no rows.
enum class RecordsetMode { None, ReadOnly, Editable, EditableServerCursor };

struct ParameterDecl {
    QString name;   // as declared ("@id", "Param1", "" for an unnamed one)
    QString type;   // as declared ("int", "varchar(50)", "datetime")
};

struct CommandDecl {
    QString name;
    CommandKind kind;
    QString runs;                      // procedure name, table name, or SQL text with "?"; "SHAPE" for shape commands
    QList<ParameterDecl> parameters;   // in call order, without the return value
    bool returnsRows;
    RecordsetMode mode;
    QString usedBy;                    // subsystems that run or bind it ("none" when nothing does)
    QString editTable;                 // the table an editable command writes to, or an insert adds rows to
    QString editKey = QStringLiteral("id");

    bool isShape() const;
    bool isEditable() const { return mode == RecordsetMode::Editable || mode == RecordsetMode::EditableServerCursor; }
};

// A child recordset of a shape command: rows related by parentField = childField.
struct ChildDecl {
    QString name;
    QString select;        // SELECT ... FROM ... without WHERE and ORDER BY
    QString keyColumn;     // the child's relation column as the WHERE names it
    QString parentField;
    QString childField;
    QString orderBy;
    QList<ChildDecl> children;
};

struct ShapeDecl {
    QString command;
    QString parentProcedure;   // the procedure that gives the parent rows
    QList<ChildDecl> children;
};

const QList<CommandDecl>& commandTable();
const CommandDecl* findCommand(const QString& name);   // without regard to letter case
const QList<ShapeDecl>& shapeTable();
const ShapeDecl* findShape(const QString& command);

// The design texts of the two commands whose text the program restricts at run time.
QString designTextRevizeHromadna();
QString designTextRevizeHromadnaCena();

}  // namespace catalogue
