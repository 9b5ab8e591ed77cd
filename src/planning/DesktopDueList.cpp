#include "DesktopDueList.h"

#include "DueListBlocks.h"
#include "DueListRebuild.h"
#include "core/catalogue/Catalogue.h"
#include "core/forms/frmPlocha.h"
#include "platform/Clock.h"
#include "platform/RuntimeError.h"
#include "platform/widgets/DataGrid.h"

void Aktualizuj_revize_neprovedene()
{
    Zavri_recordset(QStringLiteral("RevizeNeprovedene"));
    if (!DE1().isOpen())
        throw RuntimeError(catalogue::errors::connectionClosed, QStringLiteral("Spojení s databází není otevřeno."),
                           QStringLiteral("Aktualizuj_revize_neprovedene"));
    planning::RebuildRequest request;
    request.horizon = appclock::today().addDays(30);
    request.leapDay = planning::LeapDayRule::AlwaysTwentyEighth;
    planning::rebuildDueList(DE1().connection(), request);

    // The desktop reads the new list once when it binds its grids again; until then its grid
    // shows nothing rather than reading the whole list a second time.
    if (frmPlocha* desktop = frmPlocha::instance())
        desktop->grdSeznam()->setDataMember(QString());
}

void installDesktopDueList()
{
    frmPlocha::setRebuildDueList(&Aktualizuj_revize_neprovedene);
    frmPlocha::setDueListReader(
        [] { return std::make_shared<planning::DueListBlocks>(catalogue::DataEnvironment::connectionName()); });
}
