/*
 * Runs procedure bodies so that a failure becomes the current error in Err, is logged and is then
 * cleared. The log has two parts: a text block appended to the log file and an eleven-value row
 * handed to the row sink. Both are built from Err, the system information and the call-trace dump
 * at the moment of logging.
 */
#include "ErrorLog.h"

#include "Module1.h"
#include "platform/Clock.h"
#include "platform/CzechFormat.h"
#include "platform/ProgramFolder.h"
#include "platform/RuntimeError.h"
#include "platform/SystemInfo.h"

#include <QDateTime>
#include <QFile>
#include <QWidget>

#include <cstdio>

namespace {

const QString kEol = QStringLiteral("\r\n");
constexpr int kInternalError = 51;

// Built on first use, so setLogRowSink works from any static set-up. It stays empty until a sink
// is set, and while it is empty Zapis_chyby skips the row.
LogRowSink& rowSink()
{
    static LogRowSink sink;
    return sink;
}

// Str() of the original: a leading blank for numbers that are not negative.
QString withSign(qint32 n)
{
    // For example, 5 gives " 5" and -3 gives "-3".
    return n < 0 ? QString::number(n) : QLatin1Char(' ') + QString::number(n);
}

// Trim() of the original removes spaces only, so line ends survive.
QString trimSpaces(const QString& s)
{
    int start = 0;
    int end = int(s.size());
    // Only spaces are removed: "  a\r\n " becomes "a\r\n", and tabs stay.
    while (start < end && s.at(start) == QLatin1Char(' '))
        ++start;
    while (end > start && s.at(end - 1) == QLatin1Char(' '))
        --end;
    return s.mid(start, end - start);
}

SystemInfo info() { return sysinfo::current(programfolder::path()); }

QDateTime nowToTheSecond()
{
    QDateTime t = appclock::now();
    // Drops the milliseconds so the row's time holds whole seconds; for example, 10:15:30.750
    // becomes 10:15:30.
    t.setTime(QTime(t.time().hour(), t.time().minute(), t.time().second()));
    return t;
}

void toStandardError(const QString& what, const QString& text)
{
    std::fprintf(stderr, "%s: %s\n", qPrintable(what), text.toLocal8Bit().constData());
}

}  // namespace

QString errorLogBlock(const QString& identity)
{
    const ErrObject& err = Err();
    const SystemInfo si = info();
    const QString rule(80, QLatin1Char('-'));
    QString b;
    b += rule + kEol;
    b += QStringLiteral("Datum: ") + czech::formatDateTime(appclock::now()) + kEol;
    b += QStringLiteral("Číslo chyby: ") + withSign(err.Number) + kEol;
    b += QStringLiteral("Popis chyby: ") + err.Description + kEol;
    b += QStringLiteral("K chybě došlo v objektu: ") + identity + kEol;
    b += QStringLiteral("Řádek: ") + withSign(err.Erl) + kEol;
    b += QStringLiteral("Technické informace:") + kEol;
    b += QStringLiteral("Computer Name: ") + si.computerName + kEol;
    b += QStringLiteral("User Name: ") + si.userName + kEol;
    b += QStringLiteral("Windows version: ") + si.osText + kEol;
    b += si.processorText + kEol;
    b += si.memoryText + kEol;
    b += QStringLiteral("Volné místo : ") + si.freeSpaceMB + QStringLiteral(" MB") + kEol;
    b += QStringLiteral("WinSysDir: ") + si.systemFolder + kEol;
    b += QStringLiteral("TempDir: ") + si.tempFolder + kEol;
    b += QStringLiteral("Volume S/N: ") + si.volumeSerial + kEol;
    b += QStringLiteral("Výpis fronty událostí: ") + kEol;
    b += trimSpaces(FrontaUdalosti().VypisFronty()) + kEol;
    b += rule + kEol;
    // After the closing rule, the block ends with a lone CR followed by CR LF.
    b += QStringLiteral("\r") + kEol;
    return b;
}

QVariantList errorLogRow(const QString& identity)
{
    const ErrObject& err = Err();
    const SystemInfo si = info();
    // These parts are joined with no separator, unlike the separate lines of the block.
    const QString winInfo = si.osText + si.processorText + si.memoryText + QStringLiteral("Volné místo : ")
        + si.freeSpaceMB + QStringLiteral(" MB") + QStringLiteral("WinSysDir: ") + si.systemFolder
        + QStringLiteral("TempDir: ") + si.tempFolder;
    return {Module1().ico_firmy, si.computerName, si.userName, winInfo, si.volumeSerial, withSign(err.Number),
            err.Description, withSign(err.Erl), identity, trimSpaces(FrontaUdalosti().VypisFronty()),
            nowToTheSecond()};
}

void setLogRowSink(LogRowSink sink) { rowSink() = std::move(sink); }

void Zapis_chyby(const QString& identity, QWidget* form)
{
    try {
        const QString block = errorLogBlock(identity);
        QFile file(Module1().CestaLog);
        // An empty path, a failed open or a failed write sends the whole block to standard error
        // instead. Otherwise the file gets the block appended as UTF-8 bytes.
        if (Module1().CestaLog.isEmpty() || !file.open(QIODevice::WriteOnly | QIODevice::Append)
            || file.write(block.toUtf8()) < 0)
            toStandardError(QStringLiteral("Error log file cannot be written"), block);
    } catch (const std::exception& e) {
        toStandardError(QStringLiteral("Error log failed"), QString::fromUtf8(e.what()));
    }
    // The row is sent even when the file write failed. Failures of the sink are caught here, so
    // nothing escapes.
    if (rowSink()) {
        try {
            rowSink()(errorLogRow(identity));
        } catch (const RuntimeError& e) {
            toStandardError(QStringLiteral("Error log row cannot be written"), e.description());
        } catch (const std::exception& e) {
            toStandardError(QStringLiteral("Error log row cannot be written"), QString::fromUtf8(e.what()));
        }
    }
    if (form)
        form->close();
}

namespace {

// Runs body; a failure is raised into Err, pushed, logged, popped and handed to followUp.
bool runLogged(const QString& identity, const std::function<void()>& body,
               const std::function<void(const ErrObject&)>& followUp, QWidget* form)
{
    try {
        body();
        return true;
    } catch (const RuntimeError& e) {
        Err().Raise(e);
    } catch (const std::exception& e) {
        // Any other standard exception becomes error 51, with identity as its source and its
        // what() text as the description.
        Err().Raise(RuntimeError(kInternalError, QString::fromUtf8(e.what()), identity));
    }
    // Push before logging and Pop after it put Number, Description, HelpFile and HelpContext back
    // as raised, whatever the logger or sink does to them. After one Push the stack holds two
    // entries, so Pop does not throw.
    Err().Push();
    Zapis_chyby(identity, form);
    Err().Pop();
    if (followUp)
        followUp(Err());
    // Cleared so the next handler starts from no error; followUp must copy what it needs before it
    // returns.
    Err().Clear();
    return false;
}

}  // namespace

bool runHandled(const QString& identity, const std::function<void()>& body,
                const std::function<void(const ErrObject&)>& followUp, QWidget* form)
{
    // The identity becomes the newest call-trace entry before body runs, so the logged dump ends
    // with it.
    FrontaUdalosti().DoFronty(identity);
    return runLogged(identity, body, followUp, form);
}

bool logEscaped(const QString& identity, const std::function<void()>& body)
{
    return runLogged(identity, body, {}, nullptr);
}
