#include "Process.h"

#include <QProcess>

namespace process {

Outcome runAndWait(const QString& program, const QStringList& arguments, const QString& workingDir, int timeoutMs)
{
    QProcess p;
    p.setProgram(program);
    p.setArguments(arguments);
    if (!workingDir.isEmpty())
        p.setWorkingDirectory(workingDir);
    p.setProcessChannelMode(QProcess::ForwardedChannels);
    p.start();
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
