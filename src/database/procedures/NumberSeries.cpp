#include "NumberSeries.h"

#include "platform/CzechFormat.h"

#include <cmath>

namespace procedures {

namespace {

struct SeriesColumns {
    const char* prefix;
    const char* counter;
};

SeriesColumns columnsOf(NumberSeries series)
{
    switch (series) {
    case NumberSeries::InspectionReport: return {"cr_firma_pre", "cr_firma_post"};
    case NumberSeries::TrainingRecord: return {"c_vyskoleni_pre", "c_vyskoleni_post"};
    case NumberSeries::FindingsProtocol: return {"c_zjist_prot_pre1", "c_zjist_prot_post1"};
    }
    return {"cr_firma_pre", "cr_firma_post"};
}

qlonglong counterValue(const QString& stored)
{
    return qlonglong(std::floor(czech::leadingNumber(stored)));
}

QString padded(qlonglong value)
{
    const QString digits = QString::number(value < 0 ? -value : value).rightJustified(5, QLatin1Char('0'));
    return value < 0 ? QStringLiteral("-") + digits : digits;
}

}  // namespace

QString counterText(const QString& stored) { return padded(counterValue(stored)); }

QString nextCounterText(const QString& stored) { return padded(counterValue(stored) + 1); }

QString issueNextNumber(Context& context, NumberSeries series)
{
    const SeriesColumns col = columnsOf(series);
    const QString prefix = QLatin1String(col.prefix);
    const QString counter = QLatin1String(col.counter);
    // A write first: it takes the row lock on PostgreSQL and the write lock on SQLite
    // before the counter is read.
    context.execute(QStringLiteral("UPDATE firma SET %1 = %1 WHERE id = (SELECT MIN(id) FROM firma)").arg(counter));
    const Result row = context.select(
        QStringLiteral("SELECT id, %1, %2 FROM firma ORDER BY id LIMIT 1").arg(prefix, counter));
    if (row.rows.isEmpty()) {
        context.execute(QStringLiteral("INSERT INTO firma (%1) VALUES (?)").arg(counter), {nextCounterText(QString())});
        return counterText(QString());
    }
    const QVariantList& values = row.rows.first();
    const QString current = values.at(2).toString();
    context.execute(QStringLiteral("UPDATE firma SET %1 = ? WHERE id = ?").arg(counter),
                    {nextCounterText(current), values.at(0)});
    return values.at(1).toString() + counterText(current);
}

}  // namespace procedures
