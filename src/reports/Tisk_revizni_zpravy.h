#pragma once
#include <QString>

namespace reports {

// Prints the report of one inspection: gathers its data, fills the layout of its kind (the
// customer's variant by nazev_provozovatele), writes the archive row and opens the preview.
// True when the preview was shown; otherwise the user was told why and nothing was stored.
bool Tisk_revizni_zpravy(qint32 ID_revize);

// The company's IČO as the company record holds it now (read afresh through sqlFirma).
QString companyIco();

// Makes the printing reachable through its face.
void registerReports();

}  // namespace reports
