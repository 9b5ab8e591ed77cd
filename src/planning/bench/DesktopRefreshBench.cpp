// The desktop's "Revize a obsluhy" button over a large register: time of the refresh and the
// resident memory it leaves behind, after start-up has bound the lists; then the jumps through the
// due list and its header sorts.
//   revize-bench-desktop --create DB [SPACES]   a database of SPACES (10,000) pressure spaces
//   revize-bench-desktop DB [REFRESHES]         opens the desktop, presses the button REFRESHES (3) times,
//                                               then jumps through the due list unsorted and sorted
// DB is an embedded file or pg:HOST:PORT:USER:DATABASE (an existing, empty database for --create).
#include "DueRegister.h"
#include "core/bench/WindowBench.h"
#include "core/forms/frmPlocha.h"
#include "core/mainwindow/frmMain.h"
#include "planning/DesktopDueList.h"
#include "platform/Clock.h"
#include "platform/widgets/DataGrid.h"
#include "platform/data/PagedRows.h"

#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QScrollBar>
#include <QTableView>

#include <algorithm>
#include <functional>
#include <numeric>
#include <vector>

#include <malloc.h>

namespace {

// A line of /proc/self/status in KiB: "VmRSS:" resident now, "VmHWM:" the peak so far.
long residentKiB() { return long(windowbench::statusKiB("VmRSS")); }

// Bytes the heap holds in use, whatever the process keeps resident.
long heapInUseKiB()
{
    return long(mallinfo2().uordblks / 1024);
}

void settle()
{
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
}

QString ms(double seconds)
{
    return QString::number(seconds * 1000, 'f', 1) + QStringLiteral(" ms");
}

// Seconds of a step with the paint of the rows it brings into view.
double timed(QTableView* view, const std::function<void()>& step)
{
    QElapsedTimer timer;
    timer.start();
    step();
    view->viewport()->grab();
    return timer.nsecsElapsed() / 1e9;
}

void press(QTableView* view, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QKeyEvent event(QEvent::KeyPress, key, modifiers);
    QApplication::sendEvent(view, &event);
}

QString summary(const std::vector<double>& seconds)
{
    const double total = std::accumulate(seconds.begin(), seconds.end(), 0.0);
    return QStringLiteral("%1 in all, slowest %2").arg(ms(total), ms(*std::max_element(seconds.begin(), seconds.end())));
}

// The due list jumped through as a user does from its top: Ctrl+End, Ctrl+Home, 50 drags of the
// scroll bar from top to bottom, then 100 PageDowns from the top.
void jumpThrough(QTextStream& out, frmPlocha& desktop, const QString& what)
{
    QTableView* view = desktop.grdSeznam()->view();
    QScrollBar* bar = view->verticalScrollBar();
    view->setFocus();
    const double end = timed(view, [&] { press(view, Qt::Key_End, Qt::ControlModifier); });
    const double home = timed(view, [&] { press(view, Qt::Key_Home, Qt::ControlModifier); });
    std::vector<double> drags;
    const int step = std::max(1, bar->maximum() / 50);
    for (int position = 0; position <= bar->maximum(); position += step)
        drags.push_back(timed(view, [&] { bar->setValue(position); }));
    std::vector<double> pages;
    for (int i = 0; i < 100; ++i)
        pages.push_back(timed(view, [&] { press(view, Qt::Key_PageDown); }));
    const data::PagedRowsModel* blocks = desktop.grdSeznam()->pagedRows();
    out << what << ": " << drags.size() << " scroll-bar jumps " << summary(drags) << "; Ctrl+End " << ms(end)
        << ", Ctrl+Home " << ms(home) << "; 100 PageDowns " << summary(pages) << "; "
        << (blocks ? blocks->rowsHeld() : -1) << " rows held\n";
}

// A click on a column head of the due list, until the rows in view are painted.
void sortBy(QTextStream& out, frmPlocha& desktop, int column)
{
    QTableView* view = desktop.grdSeznam()->view();
    const double seconds = timed(view, [&] { desktop.grdSeznam_HeadClick(column); });
    out << "sorted by \"" << desktop.grdSeznam()->column(column).caption << "\": " << ms(seconds) << "\n";
}

void measure(QTextStream& out)
{
    const int refreshes = QCoreApplication::arguments().value(2, QStringLiteral("3")).toInt();
    appclock::setFixed(QDateTime(duebench::kToday, QTime(12, 0)));
    installDesktopDueList();
    frmMain main;
    main.resize(1280, 900);
    auto* desktop = new frmPlocha(&main);
    main.show();
    main.showChild(desktop, false);
    settle();
    const auto listed = [&] {
        const data::PagedRowsModel* blocks = desktop->grdSeznam()->pagedRows();
        return QStringLiteral("%1 rows listed, %2 held").arg(blocks ? blocks->rowCount() : -1).arg(blocks ? blocks->rowsHeld() : -1);
    };
    const long before = residentKiB();
    const long heapBefore = heapInUseKiB();
    out << "after start-up: resident " << before / 1024 << " MiB, heap in use " << heapBefore / 1024 << " MiB\n";
    long previous = before;
    long heapPrevious = heapBefore;
    for (int i = 1; i <= refreshes; ++i) {
        QElapsedTimer timer;
        timer.start();
        desktop->Command1_Click(14);
        settle();
        const double seconds = timer.nsecsElapsed() / 1e9;
        const long now = residentKiB();
        const long heap = heapInUseKiB();
        out << "refresh " << i << ": " << seconds << " s, " << listed() << ", resident " << now / 1024 << " MiB ("
            << (now - previous) / 1024 << " MiB more than before it), heap in use " << heap / 1024 << " MiB ("
            << (heap - heapPrevious) / 1024 << " MiB more), peak resident so far " << windowbench::statusKiB("VmHWM") / 1024
            << " MiB\n";
        previous = now;
        heapPrevious = heap;
    }
    out << "memory kept after the refreshes: resident +" << (residentKiB() - before) / 1024.0 << " MiB, heap in use +"
        << (heapInUseKiB() - heapBefore) / 1024.0 << " MiB\n";
    jumpThrough(out, *desktop, QStringLiteral("unsorted"));
    sortBy(out, *desktop, 4);
    jumpThrough(out, *desktop, QStringLiteral("sorted by \"Provozovatel\""));
    sortBy(out, *desktop, 0);
    jumpThrough(out, *desktop, QStringLiteral("sorted by \"Měsíc\""));
    QElapsedTimer timer;
    timer.start();
    desktop->Command1_Click(14);
    settle();
    out << "refresh while sorted by \"Měsíc\": " << timer.nsecsElapsed() / 1e9 << " s, " << listed() << "\n";
    out << "memory kept after the jumps, sorts and that refresh as well: resident +" << (residentKiB() - before) / 1024.0
        << " MiB, heap in use +" << (heapInUseKiB() - heapBefore) / 1024.0 << " MiB\n";
    out.flush();
}

}  // namespace

int main(int argc, char** argv)
{
    return windowbench::run(
        argc, argv, "revize-bench-desktop",
        [](QSqlDatabase& db) {
            duebench::createRegister(db, QCoreApplication::arguments().value(3, QStringLiteral("10000")).toInt());
        },
        measure);
}
