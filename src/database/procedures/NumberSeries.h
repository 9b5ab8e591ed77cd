#pragma once
#include "Registry.h"

#include <QString>

// The company's number series: a text prefix and a five-digit counter kept in the one
// company row (table firma).
namespace procedures {

enum class NumberSeries {
    InspectionReport,   // cr_firma_pre, cr_firma_post
    TrainingRecord,     // c_vyskoleni_pre, c_vyskoleni_post
    FindingsProtocol,   // c_zjist_prot_pre1, c_zjist_prot_post1
};

// The counter as it is issued: the leading number of the stored text, padded to at least
// five digits ("7a" -> "00007", "" -> "00000", "123456" stays).
QString counterText(const QString& stored);
// The counter after one more number: "00099" -> "00100".
QString nextCounterText(const QString& stored);

// The company row is key 1: inserted when missing, a present row left alone, race-free
// between workstations (the insert yields to a row another one added meanwhile).
void ensureCompanyRow(Context& context);

// Issues the series' next number (prefix + counter) and advances the counter, inside the
// caller's transaction: the company row is locked by the first statement, so two
// workstations never get the same number. A missing company row is created, and it and an
// empty counter count as "00000". On SQLite call it, or another write, before the procedure
// reads anything: a transaction that read first fails as locked instead of waiting.
QString issueNextNumber(Context& context, NumberSeries series);

}  // namespace procedures
