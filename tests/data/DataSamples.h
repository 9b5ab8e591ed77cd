/*
 * Shared fixtures for the recordset tests: builders of sample RecordsetData, a helper that reads
 * one column down every row, a writer that records each row write and can be told to refuse, and a
 * source that serves recordsets by command name without regard to case. Tests attach a
 * RecordingWriter with Recordset::setWriter and then inspect its lists.
 */
#pragma once
#include "platform/RuntimeError.h"
#include "platform/data/Recordset.h"
#include "platform/data/RecordsetSource.h"
#include "platform/data/RecordsetWriter.h"

#include <QDate>
#include <QHash>
#include <memory>

namespace samples {

// A small report list: ids 1..6 in snapshot order.
inline data::RecordsetData reports()
{
    data::RecordsetData d;
    d.columns = {"id", "cislo", "provozovatel_nazev", "fakturovano", "vytistena", "dne", "cena", "poznamka"};
    // The rows mix null values, both "Alfa" and "alfa", a diacritic, an apostrophe, and dates out
    // of id order.
    d.rows = {
        {1, "R-001", "Beta", false, true, QDate(2024, 1, 15), 120.5, QVariant()},
        {2, "R-002", "Alfa", true, true, QDate(2024, 2, 1), 80.0, "ok"},
        {3, "R-003", "Chemie", false, false, QDate(2024, 3, 10), 300.25, QVariant()},
        {4, "R-004", "Čedok", QVariant(), false, QDate(2024, 1, 2), QVariant(), "O'Brien"},
        {5, "R-005", "Hrad", true, false, QDate(2023, 12, 31), 100.5, "x"},
        {6, "R-006", "alfa", false, true, QVariant(), 99.0, "y"},
    };
    return d;
}

// Rows numbered 1..count with a text column.
inline data::RecordsetData numbered(int count, const QString& prefix = QStringLiteral("row"))
{
    data::RecordsetData d;
    d.columns = {"id", "nazev"};
    for (int i = 1; i <= count; ++i)
        d.rows.append(QVariantList{i, QStringLiteral("%1 %2").arg(prefix).arg(i)});
    return d;
}

// Pressure spaces -> their inspections -> the inspections' findings.
inline data::RecordsetData preparation()
{
    data::RecordsetData findings;
    findings.columns = {"cislo", "stav", "id_revize", "id"};
    // id_revize points at an inspection's id: inspection 10 has two findings, and inspections 11
    // and 20 have one each.
    findings.rows = {{1, "koroze", 10, 100}, {2, "netěsnost", 10, 101}, {1, "bez závad", 11, 102},
                     {1, "trhlina", 20, 103}};
    data::RecordsetData inspections;
    inspections.columns = {"id_tns", "cislo", "dne", "id"};
    inspections.rows = {{1, "R-10", QDate(2024, 5, 1), 10}, {1, "R-11", QDate(2023, 5, 1), 11},
                        {2, "R-20", QDate(2024, 6, 1), 20}};
    // Judging by the values, this child pairs each inspection's id with the findings' id_revize.
    inspections.children.push_back({"Command3", "id", "id_revize", findings});
    data::RecordsetData spaces;
    spaces.columns = {"id", "tns_nazev"};
    // Space 3 has no inspections, so one parent has an empty child set.
    spaces.rows = {{1, "plášť"}, {2, "trubkový prostor"}, {3, "bez revizí"}};
    spaces.children.push_back({"sqlRevize_priprava_cisla_revizi", "id", "id_tns", inspections});
    return spaces;
}

inline QList<int> ids(data::Recordset& rs, const QString& field = QStringLiteral("id"))
{
    QList<int> out;
    // Values are read by row index with no Move calls, so the loop itself does not change the
    // current row.
    for (int row = 0; row < rs.RecordCount(); ++row)
        out.append(rs.valueAt(row, rs.columnIndex(field)).toInt());
    return out;
}

// Records what the recordset asks its writer; can be told to refuse.
class RecordingWriter : public data::RecordsetWriter {
public:
    QVariantMap insertRow(const data::RowWrite& row) override
    {
        refuseIfAsked();
        inserts.append(row);
        // Every insert reports a new key in the "id" column, counting up from 1000.
        return {{"id", nextId++}};
    }
    void updateRow(const data::RowWrite& row) override
    {
        refuseIfAsked();
        updates.append(row);
    }
    void deleteRow(const data::RowWrite& row) override
    {
        refuseIfAsked();
        deletes.append(row);
    }
    // Reads are recorded but never refused; they return whatever stored holds.
    std::optional<QVariantMap> storedRow(const data::RowWrite& row) override
    {
        reads.append(row);
        return stored;
    }

    QList<data::RowWrite> inserts, updates, deletes, reads;
    int nextId = 1000;
    bool refuse = false;
    int refusal = data::errors::rowConflict;   // the number a refusal raises
    // What a row read again holds now, by column; nullopt: it is gone.
    std::optional<QVariantMap> stored = QVariantMap();

private:
    void refuseIfAsked() const
    {
        // The message depends on the number: rowConflict gets its own text, and any other number
        // gets "refused".
        if (refuse)
            throw RuntimeError(refusal, refusal == data::errors::rowConflict ? "changed by someone else" : "refused");
    }
};

// Recordsets by command name, as the catalogue holds them; a re-run replaces the object.
class MapSource : public data::RecordsetSource {
public:
    // Each call is counted, including calls for unknown names, which raise unknownName.
    std::shared_ptr<data::Recordset> recordsetFor(const QString& dataMember) override
    {
        ++lookups;
        // Names are lower-cased both when stored and when looked up, so lookup ignores case.
        auto it = byName.find(dataMember.toLower());
        if (it == byName.end())
            throw RuntimeError(data::errors::unknownName, "unknown command " + dataMember);
        // A closed recordset that has design data is opened with that data when it is looked up.
        // designData keys must therefore be lower-case.
        if (!it.value()->isOpen() && designData.contains(dataMember.toLower()))
            it.value()->Open(designData.value(dataMember.toLower()));
        return it.value();
    }

    std::shared_ptr<data::Recordset> run(const QString& name, data::RecordsetData rows)
    {
        // Running under an existing name replaces the map entry. Anyone still holding the old
        // shared_ptr keeps the old object.
        auto rs = std::make_shared<data::Recordset>(std::move(rows));
        byName.insert(name.toLower(), rs);
        return rs;
    }

    QHash<QString, std::shared_ptr<data::Recordset>> byName;
    QHash<QString, data::RecordsetData> designData;   // opened on bind when closed
    int lookups = 0;
};

}  // namespace samples
