#pragma once
#include "platform/widgets/DataGrid.h"
#include "platform/data/RecordsetRows.h"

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

using data::hasCurrentRow;
using data::isOpenWithRows;
using data::moveToId;

// The vessel dialog is up: a vessel change then waits.
bool vesselDialogIsActive();

// From three spaces on a vertical scroll bar and a name column of 2020 twips, else none and 2250.
void applySpaceWidthRule(data::DataGrid* spaces);

// Which vessel window raised the main window's vessel commands last: the commands act on its
// selection and refresh it. The register, unless the preparation window raised them.
enum class CommandWindow { Register, Preparation };
void setCommandWindow(CommandWindow window);
CommandWindow commandWindow();

// Binding a window's own grids to the shared lists; rebinding counts up on the window's guard
// meanwhile, so that the grid's row changes are not taken for the user's.
void rebindGrid(data::DataGrid* grid, const QString& command, int& rebinding);
void runIntoGrid(const QString& command, qint32 argument, data::DataGrid* grid, int& rebinding);
// The same, then stands on the row of id, or on the first when the list no longer has it.
void runIntoGridAt(const QString& command, qint32 argument, data::DataGrid* grid, const QVariant& id, int& rebinding);
// The shared list is open and was last run for this one argument.
bool listRunFor(const QString& command, qint32 argument);
// Binds the grid to the list of the argument (run again when another window ran it for others)
// and stands on the row of id, or on the first when it was run again and that row is gone.
void holdOwnList(data::DataGrid* grid, const QString& command, qint32 argument, const QVariant& id, int& rebinding);

// Counts while a window rebinds its own grids, so that their row changes are not the user's.
struct RebindGuard {
    explicit RebindGuard(int& depth) : depth_(depth) { ++depth_; }
    ~RebindGuard() { --depth_; }
    int& depth_;
};

}  // namespace vessels
