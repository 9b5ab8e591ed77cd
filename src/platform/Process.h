#pragma once
#include <QString>
#include <QStringList>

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

// Starts the program and returns at once.
Outcome startDetached(const QString& program, const QStringList& arguments, const QString& workingDir = QString());

}  // namespace process
