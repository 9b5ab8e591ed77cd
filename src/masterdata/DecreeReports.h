#pragma once
#include "platform/report/DataReport.h"

// The appointment decree of a centre's responsible person and its two annexes, as fresh
// layouts without data.
namespace masterdata {

// The decree, over the centre row of sqlStredisko_vyber_id.
report::DataReport rptJmen_dekret_osoby_zodp1();
// Annex 1, the centre's vessels, over sqlTNS_specifikace_podle_osoby_zodp; the page-header
// labels Label3 and Label7 take the person's name and function.
report::DataReport rptJmen_dekret_osoby_zodp2();
// Annex 2, the periods of inspections and tests, over the one company row.
report::DataReport rptJmen_dekret_osoby_zodp3();

// The decree's title, shared by the three layouts.
QString decreeTitle();

}  // namespace masterdata
