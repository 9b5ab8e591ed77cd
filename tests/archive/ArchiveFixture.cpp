/*
 * Helpers shared by the archive tests. plainRecord fills every report column with a recognisable
 * text, and addArchiveRow writes such a record, with per-column overrides, as one revize_archiv
 * row. previews finds open report previews among the application's top-level widgets, and
 * closePreviews deletes them. TearDown runs closePreviews before the master-data teardown.
 * differenceOf compares two page layouts and names the first place where they differ.
 */
#include "ArchiveFixture.h"

#include "platform/report/ReportPreview.h"

#include <QApplication>
#include <QPointer>

using namespace reports;

void ArchiveBase::TearDown()
{
    // Previews are deleted before the base fixture's teardown runs, so none is left open when it
    // does.
    closePreviews();
    MasterdataBase::TearDown();
}

ReportRecord plainRecord(const QString& kind)
{
    ReportRecord z;
    // Each column gets its name without the first three characters, plus " ř", so lblMMVyrCis
    // becomes "MMVyrCis ř" and tests can predict any column they do not set. The assignments below
    // then give shaped values to the columns that need them.
    for (int c = 0; c < columnCount; ++c)
        z.values[c] = columnName(Column(c)).mid(3) + QStringLiteral(" ř");
    z[prmIDTNS] = QStringLiteral("7");
    z[DruhRevize] = kind;
    z[lblRevizeCislo] = QStringLiteral("R-17");
    z[lblRevizeDne] = QStringLiteral("5.3.2026");
    z[lblTNSObjem] = QStringLiteral("500");
    z[lblMMTridaPresnosti] = QStringLiteral("1,6");
    z[lblMMPrumPouzdra] = QStringLiteral(" 100");
    z[lblZjistenyStav] = QStringLiteral("\r\n 1) Závada.\r\n 2) Druhá závada.");
    z[lblDoporuceni] = QStringLiteral("\r\n 1) Vyměnit těsnění.");
    z[lblPrislusenstvi] = QStringLiteral("\r\nŽebřík, ocelový");
    z[lblDatumKontrolyMM] = QStringLiteral("1.3.2026");
    z[lblDatumKontrolyTM] = QString();
    // Seven '1' characters, which the flags tests read as every position fitted.
    z[BezpVystroj] = QStringLiteral("1111111");
    return z;
}

qint32 ArchiveBase::addArchiveRow(const QVariantMap& values, const QDateTime& printed)
{
    const ReportRecord z = plainRecord(values.value(QStringLiteral("DruhRevize"), QStringLiteral("Výchozí revize")).toString());
    QVariantMap row;
    for (int c = 0; c < columnCount; ++c)
        row.insert(columnName(Column(c)), c == prmIDTNS ? QVariant(z[prmIDTNS].toInt()) : QVariant(z.values[c]));
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        row.insert(it.key(), it.value().isValid() ? it.value() : QVariant(QMetaType(QMetaType::QString)));
    // The archive time is stored as text; the default of 1 March 2026 at 9:00 gives "2026-03-01
    // 09:00:00".
    row.insert(QStringLiteral("datum_cas_archivace"), printed.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    return add(QStringLiteral("revize_archiv"), row);
}

QList<report::ReportPreview*> ArchiveBase::previews()
{
    QList<report::ReportPreview*> out;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* p = qobject_cast<report::ReportPreview*>(w))
            out << p;
    return out;
}

void ArchiveBase::closePreviews()
{
    // A QPointer reads null once its preview is deleted. If deleting one preview takes another
    // with it, qDeleteAll then deletes a null pointer, which does nothing.
    QList<QPointer<report::ReportPreview>> open;
    for (report::ReportPreview* p : previews())
        open << p;
    qDeleteAll(open);
}

QString differenceOf(const report::PageLayout& a, const report::PageLayout& b)
{
    // Only the first difference is reported. The page count is checked first, then each page's
    // item count, then the first item whose kind, name, section, rect, lines, font name, size or
    // boldness, alignment or image differ.
    if (a.pageCount() != b.pageCount())
        return QStringLiteral("pages %1 / %2").arg(a.pageCount()).arg(b.pageCount());
    for (int p = 0; p < a.pageCount(); ++p) {
        const auto& x = a.pages[p].items;
        const auto& y = b.pages[p].items;
        if (x.size() != y.size())
            return QStringLiteral("page %1: items %2 / %3").arg(p).arg(x.size()).arg(y.size());
        for (int i = 0; i < x.size(); ++i) {
            const report::PageItem& u = x[i];
            const report::PageItem& v = y[i];
            if (u.kind != v.kind || u.name != v.name || u.section != v.section || u.rect != v.rect || u.lines != v.lines
                || u.font.name != v.font.name || u.font.size != v.font.size || u.font.bold != v.font.bold
                || u.alignment != v.alignment || u.image != v.image)
                return QStringLiteral("page %1: %2 \"%3\" / %4 \"%5\"").arg(p).arg(u.name, u.text(), v.name, v.text());
        }
    }
    return {};
}
