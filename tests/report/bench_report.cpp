// Renders a ten-page list into a PDF: bench_report [output.pdf]
#include "platform/report/DataReport.h"

#include <QDir>
#include <QGuiApplication>
#include <cstdio>

using namespace report;

namespace {

std::shared_ptr<TableData> planRows(int count)
{
    QList<QVariantList> rows;
    for (int i = 1; i <= count; ++i) {
        rows.append({i, QStringLiteral("Kotelna %1, 2. patro").arg(i), QStringLiteral("Vzdušník V-%1").arg(1000 + i),
                     QStringLiteral("%1/%2").arg(4711 + i).arg(1990 + i % 30), 0.6 + i % 7 * 0.1,
                     QDate(2026, 1 + i % 12, 1 + i % 28),
                     i % 9 == 0 ? QStringLiteral("Provozní revize, vnitřní revize a tlaková zkouška") : QStringLiteral("Provozní revize")});
    }
    return std::make_shared<TableData>(QStringList{QStringLiteral("porcis"), QStringLiteral("umisteni"), QStringLiteral("nazev"),
                                                   QStringLiteral("vyr_cis"), QStringLiteral("tlak"), QStringLiteral("termin"),
                                                   QStringLiteral("druh")},
                                       rows);
}

DataReport planReport()
{
    DataReport r(QStringLiteral("rptPlan"));
    r.setCaption(QStringLiteral("Plán revizí"));
    r.setReportWidth(9270);
    r.setUpPage(QPageLayout::Portrait);
    r.addSection(SectionKind::ReportHeader, QStringLiteral("ReportHeader"), 507)
        .addLabel(QStringLiteral("lblTitul"), QRect(0, 0, 9241, 450), QStringLiteral("PLÁN REVIZÍ TLAKOVÝCH NÁDOB"))
        .setFont(ReportFont{QStringLiteral("Arial"), 14.25, true})
        .setAlignment(Qt::AlignHCenter);
    auto& header = r.addSection(SectionKind::PageHeader, QStringLiteral("PageHeader"), 600);
    header.addRectangle(QStringLiteral("shpHlavicka"), QRect(0, 60, 9241, 450)).setFillColor(QColor(224, 224, 224));
    const QList<std::pair<QString, int>> columns{{QStringLiteral("Poř.č."), 56}, {QStringLiteral("Umístění"), 624},
                                                 {QStringLiteral("Název"), 2300}, {QStringLiteral("Výr. číslo"), 4000},
                                                 {QStringLiteral("Tlak"), 5300}, {QStringLiteral("Termín"), 6100},
                                                 {QStringLiteral("Druh revize"), 7300}};
    for (const auto& [caption, left] : columns) {
        header.addLabel(QStringLiteral("lbl") + caption, QRect(left, 170, 1500, 240), caption)
            .setFont(ReportFont{QStringLiteral("Arial"), 8.25, true});
    }
    auto& detail = r.addSection(SectionKind::Detail, QStringLiteral("Detail"), 285);
    const QStringList fields{QStringLiteral("porcis"), QStringLiteral("umisteni"), QStringLiteral("nazev"), QStringLiteral("vyr_cis"),
                             QStringLiteral("tlak"), QStringLiteral("termin"), QStringLiteral("druh")};
    const QList<int> widths{500, 1600, 1600, 1200, 700, 1100, 1900};
    for (int i = 0; i < fields.size(); ++i) {
        detail.addField(QStringLiteral("txt") + fields[i], QRect(columns[i].second, 20, widths[i], 240), fields[i]).setCanGrow(true);
        detail.addLine(QStringLiteral("lin") + fields[i], QPoint(columns[i].second - 40, 0), QPoint(columns[i].second - 40, 285));
    }
    detail.addLine(QStringLiteral("linKonec"), QPoint(9241, 0), QPoint(9241, 285));
    detail.addLine(QStringLiteral("linRadek"), QPoint(0, 285), QPoint(9241, 285));
    r.addSection(SectionKind::PageFooter, QStringLiteral("PageFooter"), 400)
        .addLabel(QStringLiteral("lblStrana"), QRect(3600, 100, 2000, 240), QStringLiteral("Strana: %p z %P"))
        .setAlignment(Qt::AlignHCenter);
    r.addSection(SectionKind::ReportFooter, QStringLiteral("ReportFooter"), 360)
        .addLabel(QStringLiteral("lblKonec"), QRect(7000, 60, 2000, 240), QStringLiteral("Konec seznamu"));
    r.setData(planRows(400));
    return r;
}

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QString path = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::temp().filePath(QStringLiteral("bench_report.pdf"));
    const DataReport report = planReport();
    const PageLayout pages = report.layOut();
    report.exportPdf(path);
    std::printf("%d pages -> %s\n", pages.pageCount(), qPrintable(path));
    return pages.pageCount() == 10 ? 0 : 1;
}
