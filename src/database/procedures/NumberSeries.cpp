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

void ensureCompanyRow(Context& context)
{
    context.execute(QStringLiteral("INSERT INTO firma (id) VALUES (1) ON CONFLICT (id) DO NOTHING"));
}

QString issueNextNumber(Context& context, NumberSeries series)
{
    const SeriesColumns col = columnsOf(series);
    const QString prefix = QLatin1String(col.prefix);
    const QString counter = QLatin1String(col.counter);
    // A write first: it takes the row lock on PostgreSQL and the write lock on SQLite
    // before the counter is read.
    ensureCompanyRow(context);
    context.execute(QStringLiteral("UPDATE firma SET %1 = %1 WHERE id = 1").arg(counter));
    const Result row = context.select(QStringLiteral("SELECT %1, %2 FROM firma WHERE id = 1").arg(prefix, counter));
    const QVariantList& values = row.rows.first();
    const QString current = values.at(1).toString();
    context.execute(QStringLiteral("UPDATE firma SET %1 = ? WHERE id = 1").arg(counter), {nextCounterText(current)});
    return values.at(0).toString() + counterText(current);
}

}  // namespace procedures
