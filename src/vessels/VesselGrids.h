#pragma once
#include "platform/data/DataGrid.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <memory>

namespace data {
class Recordset;
}

// What the register and the inspection preparation share of their vessel and space grids.
namespace vessels {

// The vessel grid over sqlTNS_specifikace: columns 5 to 9 hidden, "Ano"/"Ne" flags.
QList<data::GridColumn> vesselColumns();
// The space grid over sqlTNS_prostory: the ids, two dates and the four periods hidden.
QList<data::GridColumn> spaceColumns();

// The caption strips over the grids: light blue, dark blue while their grid has the focus.
extern const QString kIdleCaption;
extern const QString kFocusedCaption;

// A current row that can be read: not before the first, after the last or just deleted.
bool hasCurrentRow(const std::shared_ptr<data::Recordset>& rs);
bool isOpenWithRows(const std::shared_ptr<data::Recordset>& rs);
// Moves the list to the row whose id is given; false when no row has it.
bool moveToId(data::Recordset& rs, const QVariant& id);

// From three spaces on a vertical scroll bar and a name column of 2020 twips, else none and 2250.
void applySpaceWidthRule(data::DataGrid* spaces);

// Which vessel window raised the main window's vessel commands last: the commands act on its
// selection and refresh it. The register, unless the preparation window raised them.
enum class CommandWindow { Register, Preparation };
void setCommandWindow(CommandWindow window);
CommandWindow commandWindow();

// Counts while a window rebinds its own grids, so that their row changes are not the user's.
struct RebindGuard {
    explicit RebindGuard(int& depth) : depth_(depth) { ++depth_; }
    ~RebindGuard() { --depth_; }
    int& depth_;
};

}  // namespace vessels
