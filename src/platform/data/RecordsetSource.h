#pragma once
#include <QString>
#include <memory>

namespace data {

class Recordset;

// Where bound widgets find a recordset by its command's name (the catalogue implements it).
class RecordsetSource {
public:
    virtual ~RecordsetSource() = default;

    // The command's current recordset object, name found without regard to letter case.
    // A closed command that a design binds is opened here. An unknown name raises
    // RuntimeError(errors::unknownName).
    virtual std::shared_ptr<Recordset> recordsetFor(const QString& dataMember) = 0;
};

}  // namespace data
