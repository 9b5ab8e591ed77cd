#pragma once
#include "platform/report/DataReport.h"

#include <QString>
#include <optional>

namespace report {
class ReportPreview;
}

// The reprint of an archived report from its stored values, in the standard layout of its kind.
namespace archive {

// The filled standard layout of the archive row with this id; nullopt when no row has the id
// or its stored kind is none of the seven.
std::optional<report::DataReport> archivedReport(qint32 id);

// Shows the reprint of the row whose id the text gives, as a modeless preview, and returns it;
// nullptr when nothing is shown. A failure is logged, never shown.
report::ReportPreview* Tisk_revizni_zpravy_z_archivu(const QString& lblRevizeCislo);

}  // namespace archive
