// The desktop's "Revize a obsluhy" button over a large register: time of the refresh and the
// resident memory it leaves behind, after start-up has bound the lists.
//   revize-bench-desktop --create FILE [SPACES]   an embedded database of SPACES (10,000) pressure spaces
//   revize-bench-desktop FILE [REFRESHES]         opens the desktop, presses the button REFRESHES (3) times
#include "DueRegister.h"
#include "core/bench/WindowBench.h"
#include "core/forms/frmPlocha.h"
#include "core/mainwindow/frmMain.h"
#include "planning/DesktopDueList.h"
#include "platform/Clock.h"
#include "platform/data/DataGrid.h"
#include "platform/data/Recordset.h"

#include <QElapsedTimer>
#include <QFile>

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
    const auto rows = [&] {
        const auto rs = desktop->grdSeznam()->recordset();
        return rs && rs->isOpen() ? rs->RecordCount() : -1;
    };
    const long before = residentKiB();
    const long heapBefore = heapInUseKiB();
    out << "after start-up: " << rows() << " rows listed, resident " << before / 1024 << " MiB, heap in use "
        << heapBefore / 1024 << " MiB\n";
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
        out << "refresh " << i << ": " << seconds << " s, " << rows() << " rows listed, resident " << now / 1024
            << " MiB (" << (now - previous) / 1024 << " MiB more than before it), heap in use " << heap / 1024
            << " MiB (" << (heap - heapPrevious) / 1024 << " MiB more), peak resident so far "
            << statusKiB("VmHWM:") / 1024 << " MiB\n";
        previous = now;
        heapPrevious = heap;
    }
    // What one read of the list costs, beside the rebuild.
    QElapsedTimer timer;
    timer.start();
    Zavri_recordset(QStringLiteral("RevizeNeprovedene"));
    DE1().run(QStringLiteral("RevizeNeprovedene"));
    out << "one read of the list alone: " << timer.nsecsElapsed() / 1e9 << " s\n";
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
