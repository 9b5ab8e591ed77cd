/*
 * Runs programs by path with an argument list. start installs a hook in the child that has the
 * kernel kill it when the starting thread dies; runAndWait and runKeepingEvents go through start,
 * while startDetached does not, so its program outlives this one. runAndWait blocks the thread.
 * runKeepingEvents spins a local event loop that ends when the program finishes, fails to start or
 * outlasts a single-shot timer, and it takes a program still running after the loop as timed out.
 */
#include "Process.h"

#include <QEventLoop>
#include <QProcess>
#include <QTimer>

#include <csignal>

#include <sys/prctl.h>
#include <unistd.h>

namespace process {

void start(QProcess& p, const QString& program, const QStringList& arguments)
{
    // Taken here, before the fork: inside the hook, getpid would give the child's own id.
    const pid_t parent = ::getpid();
    p.setChildProcessModifier([parent] {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        // The parent died before the signal was asked for: nobody waits for the program.
        if (::getppid() != parent)
            ::_exit(127);
    });
    p.start(program, arguments);
}

Outcome runAndWait(const QString& program, const QStringList& arguments, const QString& workingDir, int timeoutMs)
{
    QProcess p;
    if (!workingDir.isEmpty())
        p.setWorkingDirectory(workingDir);
    p.setProcessChannelMode(QProcess::ForwardedChannels);
    start(p, program, arguments);
    Outcome out;
    if (!p.waitForStarted(-1)) {
        out.error = p.errorString();
        return out;
    }
    out.started = true;
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished(-1);
        out.error = p.errorString();
        return out;
    }
    // A crash reports -1, the same as no exit code.
    out.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return out;
}

Outcome runKeepingEvents(const QString& program, const QStringList& arguments, int timeoutMs)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedChannels);
    QEventLoop loop;
    QTimer limit;
    limit.setSingleShot(true);
    Outcome out;
    QObject::connect(&p, &QProcess::finished, &loop, &QEventLoop::quit);
    QObject::connect(&p, &QProcess::errorOccurred, &loop, [&](QProcess::ProcessError e) {
        if (e == QProcess::FailedToStart)
            loop.quit();
    });
    QObject::connect(&limit, &QTimer::timeout, &loop, [&] {
        out.timedOut = true;
        loop.quit();
    });
    start(p, program, arguments);
    limit.start(timeoutMs);
    // A start that fails at once leaves nothing to quit the loop, so the loop is entered only when
    // the program runs or failed in some other way.
    if (p.state() != QProcess::NotRunning || p.error() != QProcess::FailedToStart)
        loop.exec();
    out.started = p.error() != QProcess::FailedToStart;
    if (!out.started) {
        out.error = p.errorString();
        return out;
    }
    // Still running after the loop means the timer ended it; killing and then waiting reaps the
    // program.
    if (p.state() != QProcess::NotRunning) {
        p.kill();
        p.waitForFinished(-1);
        out.error = p.errorString();
        return out;
    }
    // The program has ended here, so a timer that fired at the same moment is not reported.
    out.timedOut = false;
    out.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return out;
}

Outcome startDetached(const QString& program, const QStringList& arguments, const QString& workingDir)
{
    QProcess p;
    p.setProgram(program);
    p.setArguments(arguments);
    if (!workingDir.isEmpty())
        p.setWorkingDirectory(workingDir);
    Outcome out;
    out.started = p.startDetached();
    if (!out.started)
        out.error = p.errorString();
    else
        out.exitCode = 0;
    return out;
}

}  // namespace process
