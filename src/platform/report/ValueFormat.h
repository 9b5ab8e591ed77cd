#pragma once
#include <QString>
#include <QVariant>

namespace report {

// The text a bound field prints: Null prints nothing, dates d.M.yyyy, numbers with a
// decimal comma; a format gives a date pattern ("d.M.yyyy") or a number one ("0.00", "#,##0").
QString formatValue(const QVariant& value, const QString& format = {});

}  // namespace report
