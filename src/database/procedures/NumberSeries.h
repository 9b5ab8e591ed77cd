#pragma once
#include "Registry.h"

#include <QString>
#include <optional>

// The company's number series: a text prefix and a five-digit counter kept in the one
// company row (table firma).
namespace procedures {

enum class NumberSeries {
    InspectionReport,   // cr_firma_pre, cr_firma_post
    TrainingRecord,     // c_vyskoleni_pre, c_vyskoleni_post
    FindingsProtocol,   // c_zjist_prot_pre1, c_zjist_prot_post1
};

// A counter never wraps or turns negative: one with more digits is not issued.
constexpr int kMaxCounterDigits = 18;
constexpr int kCounterTooLong = 3023;

// The counter's value by the leading-number rule, exact, the fraction dropped towards minus
// infinity ("7a" -> 7, "" -> 0, "-3.5" -> -4); nullopt beyond kMaxCounterDigits digits.
std::optional<qlonglong> counterValue(const QString& stored);
// The counter as it is issued: that value padded to at least five digits ("7a" -> "00007",
// "" -> "00000", "123456" stays); a counter over the limit is returned trimmed as stored.
QString counterText(const QString& stored);
// The counter after one more number: "00099" -> "00100".
QString nextCounterText(const QString& stored);
// The refusal of a counter over the limit, naming the stored text.
QString counterTooLongMessage(const QString& stored);

// The company row is key 1: inserted when missing, a present row left alone, race-free
// between workstations (the insert yields to a row another one added meanwhile).
void ensureCompanyRow(Context& context);

// Issues the series' next number (prefix + counter) and advances the counter, inside the
// caller's transaction: the company row is locked by the first statement, so two
// workstations never get the same number. A missing company row is created, and it and an
// empty counter count as "00000". On SQLite call it, or another write, before the procedure
// reads anything: a transaction that read first fails as locked instead of waiting.
// A counter over the limit issues nothing: RuntimeError(kCounterTooLong).
QString issueNextNumber(Context& context, NumberSeries series);

}  // namespace procedures
