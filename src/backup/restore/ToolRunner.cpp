/*
 * Runs one of the server's tools as a child process and watches it every 50 ms. Each pass signals
 * that the program is busy, drains the tool's standard output and standard error, and checks the
 * collected errors against the shared output cap. Any new output, any new error text or any change
 * in the size of outputFile counts as progress and restarts the stall timer. streamTool hands each
 * piece of output to take, and runTool is take that collects the whole output under the same cap.
 * The scope guard kills a tool that is still running when a failure throws out of the loop.
 */
#include "ToolRunner.h"

#include "backup/files/BackupMedium.h"
#include "backup/files/RestoreFailures.h"
#include "database/connection/Connection.h"
#include "platform/BusyPulse.h"
#include "platform/MessageText.h"
#include "platform/Process.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QScopeGuard>
#include <QStandardPaths>

#include <sys/stat.h>

namespace backup {

namespace {

// How long a run may go without writing anything (its output, its errors, its file).
constexpr int kProcessStallMs = 10 * 60 * 1000;
constexpr int kReadIntervalMs = 50;
// Shared by the error cap, runTool's collected output and failTooLong's message;
// setToolOutputCapBytes replaces it.
qint64 outputCap = kToolOutputCapBytes;

}  // namespace

void failTooLong(const QString& name, const char* what)
{
    // The cap is given in whole MB by integer division: the default 1 << 30 reads 1024, and a cap
    // below 1 MiB reads 0.
    fail(QStringLiteral("Program %1 vypsal %2 než %3 MB, zálohu nelze načíst.")
             .arg(name, QString::fromUtf8(what))
             .arg(outputCap / (1024 * 1024)));
}

ToolResult streamTool(const QString& name, const QStringList& args, const QFile* input,
                      const std::function<void(QByteArrayView)>& take, const QString& outputFile,
                      const QString& inputStalled)
{
    const QString program = QStandardPaths::findExecutable(name);
    if (program.isEmpty())
        fail(QStringLiteral("Program %1 nebyl nalezen.").arg(name));
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PGCONNECT_TIMEOUT"), QStringLiteral("4"));
    env.insert(QStringLiteral("PGCLIENTENCODING"), QStringLiteral("UTF8"));   // backups in UTF-8 only
    env.insert(QStringLiteral("PGOPTIONS"), dbengine::serverToolOptions());
    p.setProcessEnvironment(env);
    if (input)
        p.setStandardInputFile(QStringLiteral("/proc/self/fd/%1").arg(input->handle()));
    process::start(p, program, args);
    if (!p.waitForStarted())
        fail(QStringLiteral("Program %1 nelze spustit.").arg(name));
    // A failure while the output is taken stops the run.
    const auto stop = qScopeGuard([&p] {
        if (p.state() != QProcess::NotRunning) {
            p.kill();
            p.waitForFinished();
        }
    });
    QDeadlineTimer stalled(kProcessStallMs);
    qint64 quietSince = backupClockNow();
    QByteArray errors;
    // With no outputFile, the size is -1 on every pass and never counts as progress. With an
    // outputFile, the first size read differs from -1 and counts once.
    qint64 written = -1;
    for (;;) {
        p.waitForReadyRead(kReadIntervalMs);
        busy::pulse();
        // The state is taken before the pipes are read, so output written just before the exit is
        // still drained. The loop ends only on a pass with no output after the tool has already
        // stopped.
        const bool finished = p.state() == QProcess::NotRunning;
        const QByteArray piece = p.readAllStandardOutput();
        const QByteArray errorPiece = p.readAllStandardError();
        errors += errorPiece;
        if (errors.size() > outputCap)
            failTooLong(name, "více");
        const qint64 writtenNow = outputFile.isEmpty() ? -1 : QFileInfo(outputFile).size();
        if (!piece.isEmpty() || !errorPiece.isEmpty() || writtenNow != written) {
            stalled.setRemainingTime(kProcessStallMs);
            quietSince = backupClockNow();
        }
        written = writtenNow;
        // A run that reads from a folder that does not answer waits as long as the folder does.
        if (input && !inputStalled.isEmpty() && !finished && backupClockNow() - quietSince > backupReadLimits().stallMs) {
            // The fstat only gives BackupMedium something to block on, so that a folder that
            // stopped answering is reported as a stall. Resetting quietSince lets the probe run at
            // most once per stall limit.
            BackupMedium(inputStalled).run([descriptor = input->handle()] {
                struct stat status;
                ::fstat(descriptor, &status);
            });
            quietSince = backupClockNow();
        }
        if (!piece.isEmpty())
            take(piece);
        else if (finished)
            break;
        // Only a running tool can stall; a finished one keeps draining its output.
        if (!finished && stalled.hasExpired())
            fail(QStringLiteral("Program %1 neskončil.").arg(name));
    }
    ToolResult r;
    r.crashed = p.exitStatus() != QProcess::NormalExit;
    r.exitCode = r.crashed ? -1 : p.exitCode();
    r.errors = QString::fromLocal8Bit(errors).trimmed();
    return r;
}

ToolResult runTool(const QString& name, const QStringList& args, const QFile* input, const QString& outputFile,
                   const QString& inputStalled)
{
    QByteArray output;
    ToolResult r = streamTool(name, args, input, [&](QByteArrayView piece) {
        output += piece;
        if (output.size() > outputCap)
            failTooLong(name, "více");
    }, outputFile, inputStalled);
    r.output = output;
    return r;
}

qint64 toolOutputCapBytes() { return outputCap; }

void setToolOutputCapBytes(qint64 bytes) { outputCap = bytes; }

QString toolFailure(const QString& name, const ToolResult& r)
{
    const QString errors = messagetext::shortenedOutsideText(r.errors);
    if (r.crashed)
        return QStringLiteral("Program %1 skončil abnormálně.").arg(name)
               + (errors.isEmpty() ? QString() : u' ' + errors);
    return errors.isEmpty() ? QStringLiteral("Program %1 skončil s kódem %2.").arg(name).arg(r.exitCode) : errors;
}

}  // namespace backup
