#pragma once
#include <QString>
#include <QStringList>

class QProcess;

// Starting programs by path with an argument list; never through a shell.
namespace process {

struct Outcome {
    bool started = false;
    int exitCode = -1;      // -1 also for a crash
    QString error;
    bool timedOut = false;  // killed at the time limit
};

// Starts the program and waits for it to end (no time limit when timeoutMs < 0).
Outcome runAndWait(const QString& program, const QStringList& arguments, const QString& workingDir = QString(),
                   int timeoutMs = -1);

// Starts the program and waits for it while the event loop goes on, so windows stay responsive;
// kills it when it outlives timeoutMs. Leaving the event loops (the program ending) ends the wait.
Outcome runKeepingEvents(const QString& program, const QStringList& arguments, int timeoutMs);

// Starts the program in p, set up by the caller. The program is killed when the thread that
// started it ends, also by a kill, so that no tool outlives the program that waits for it.
void start(QProcess& p, const QString& program, const QStringList& arguments);

// Starts the program and returns at once; it runs on after this program.
Outcome startDetached(const QString& program, const QStringList& arguments, const QString& workingDir = QString());

}  // namespace process
