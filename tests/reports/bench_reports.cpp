// Gathers, lays out and renders a two-page initial-inspection report to PDF and prints the
// time per page: revize-bench-reports [folder for the PDFs of all fourteen layouts]
#include "SampleReport.h"

#include "reports/ReportFill.h"

#include "platform/CzechFormat.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>

// With a folder argument, each of the seven report kinds is first printed twice, once under an
// operator name without the customer word and once with it, so both the standard and the customer
// layout of each kind are written. Each file is named after its layout. The timing below then runs
// either way.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    czech::applyRegionalSettings();
    if (argc > 1) {
        QDir().mkpath(QString::fromLocal8Bit(argv[1]));
        for (const QString& kind : reports::reportKinds()) {
            for (const QString& op : {QStringLiteral("Teplárna Jih, a.s."), QStringLiteral("HARVEL Energo a.s.")}) {
                const auto r = reports::filledReport(sample::realisticRecord(kind, 25), op,
                                                     reports::LayoutChoice::CustomerByOperator);
                r->exportPdf(QDir(QString::fromLocal8Bit(argv[1])).filePath(r->name() + QStringLiteral(".pdf")));
            }
        }
    }
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("vychozi.pdf"));
    constexpr int runs = 40;
    int pages = 0;
    QElapsedTimer timer;
    qint64 uncounted = 0;
    timer.start();
    for (int i = 0; i < runs; ++i) {
        const auto r = reports::filledReport(sample::realisticRecord(QStringLiteral("Výchozí revize"), 25), QString(),
                                             reports::LayoutChoice::CustomerByOperator);
        r->exportPdf(pdf);
        // The page count is taken on the first run only, and the time spent laying the report out
        // again for it is kept in uncounted and later subtracted, so the total measures just the
        // forty exports.
        if (pages == 0) {
            QElapsedTimer counting;
            counting.start();
            pages = r->layOut().pageCount();
            uncounted = counting.elapsed();
        }
    }
    // For example, 4000 ms over 40 runs gives 100 ms a report, and with two pages 50 ms a page.
    const double perReport = double(timer.elapsed() - uncounted) / runs;
    std::printf("pages %d, %.1f ms a report, %.1f ms a page\n", pages, perReport, perReport / pages);
    return 0;
}
