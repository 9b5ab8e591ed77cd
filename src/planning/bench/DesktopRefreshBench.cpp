// The desktop's "Revize a obsluhy" button over a large register: time of the refresh and the
// resident memory it leaves behind, after start-up has bound the lists.
//   revize-bench-desktop --create DB [SPACES]   a database of SPACES (10,000) pressure spaces
//   revize-bench-desktop DB [REFRESHES]         opens the desktop, presses the button REFRESHES (3) times,
//                                               then scrolls the due list through
// DB is an embedded file or pg:HOST:PORT:USER:DATABASE (an existing, empty database for --create).
#include "DueRegister.h"
#include "core/bench/WindowBench.h"
#include "core/forms/frmPlocha.h"
#include "core/mainwindow/frmMain.h"
#include "planning/DesktopDueList.h"
#include "platform/Clock.h"
#include "platform/data/DataGrid.h"
#include "platform/data/PagedRows.h"

#include <QElapsedTimer>
#include <QFile>
#include <QScrollBar>
#include <QTableView>

#include <algorithm>

#include <malloc.h>

namespace {

// A line of /proc/self/status in KiB: "VmRSS:" resident now, "VmHWM:" the peak so far.
long statusKiB(const char* key)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(int(qstrlen(key))).trimmed().split(' ').value(0).toLong();
    return -1;
}

long residentKiB() { return statusKiB("VmRSS:"); }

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

// Scrolls the due list from top to bottom in 50 jumps, painting the rows in view at each.
void scrollThrough(frmPlocha& desktop)
{
    QTableView* view = desktop.grdSeznam()->view();
    QScrollBar* bar = view->verticalScrollBar();
    const int step = std::max(1, bar->maximum() / 50);
    for (int position = 0; position <= bar->maximum(); position += step) {
        bar->setValue(position);
        view->viewport()->grab();
    }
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
            << (heap - heapPrevious) / 1024 << " MiB more), peak resident so far " << statusKiB("VmHWM:") / 1024
            << " MiB\n";
        previous = now;
        heapPrevious = heap;
    }
    out << "memory kept after the refreshes: resident +" << (residentKiB() - before) / 1024.0 << " MiB, heap in use +"
        << (heapInUseKiB() - heapBefore) / 1024.0 << " MiB\n";
    QElapsedTimer timer;
    timer.start();
    scrollThrough(*desktop);
    settle();
    out << "scrolled through in 50 jumps: " << timer.nsecsElapsed() / 1e9 << " s, " << listed() << "\n";
    // The header sort reads every block by its column's key.
    timer.restart();
    desktop->grdSeznam_HeadClick(4);
    desktop->grdSeznam()->view()->viewport()->grab();
    out << "sorted by \"Provozovatel\" and shown: " << timer.nsecsElapsed() / 1e9 << " s\n";
    timer.restart();
    scrollThrough(*desktop);
    out << "scrolled through it in 50 jumps: " << timer.nsecsElapsed() / 1e9 << " s, " << listed() << "\n";
    out << "memory kept after the scrolls and the sort as well: resident +" << (residentKiB() - before) / 1024.0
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
