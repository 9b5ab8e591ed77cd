#pragma once
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <functional>

class QFile;

// The server's own tools (pg_dump, pg_restore) as a backup and a restore run them: with an
// argument list, never through a shell, in UTF-8, while it makes progress and within an output
// cap; a run that cannot start, stalls or writes too much raises RuntimeError(kFailed).
namespace backup {

struct ToolResult {
    int exitCode = -1;
    bool crashed = false;   // ended by a signal, exitCode -1
    QByteArray output;
    QString errors;
};

// Runs name with args and keeps its whole output. input, when given, is the run's standard
// input, read anew from its start. A run goes on as long as it makes progress: it writes its
// output, its errors, or outputFile (the file it writes itself, when given), at least every few
// minutes. inputStalled, when given, says that input lies in a folder that may stop answering:
// once the run has written nothing for the stall limit, input is looked at through a medium
// (BackupMedium) that tells a stall by inputStalled, and the run ends with it.
ToolResult runTool(const QString& name, const QStringList& args, const QFile* input = nullptr,
                   const QString& outputFile = {}, const QString& inputStalled = {});

// Runs name with args and hands its output to take as it comes, so that nothing grows with it
// but what take keeps; the errors are kept, up to the cap. The result carries no output.
ToolResult streamTool(const QString& name, const QStringList& args, const QFile* input,
                      const std::function<void(QByteArrayView)>& take, const QString& outputFile = {},
                      const QString& inputStalled = {});

// Why a failed run of name failed, as a message says it: its errors shortened, after the words
// that it ended abnormally when it crashed, or its exit code when it wrote none.
QString toolFailure(const QString& name, const ToolResult& r);

// What a run may hold at once before it is stopped and refused: the whole output of runTool,
// one line of the rows pg_restore writes, the errors of either.
inline constexpr qint64 kToolOutputCapBytes = qint64(1) << 30;
qint64 toolOutputCapBytes();
void setToolOutputCapBytes(qint64 bytes);   // tests: a smaller cap

// Refuses the backup that name's output made too long: what it wrote more of than the cap.
[[noreturn]] void failTooLong(const QString& name, const char* what);

}  // namespace backup
