#pragma once
#include <QString>
#include <QVariantList>
#include <functional>

class QWidget;
class ErrObject;

// The error convention: every procedure with a handler runs through runHandled, which enters
// its identity into the call trace and, on a failure, pushes the error, logs it and pops it.

// Appends the error block to the log file, then inserts the log row through the row sink,
// then closes form when one is given. Never throws: what cannot be written goes to standard error.
void Zapis_chyby(const QString& identity, QWidget* form = nullptr);

// The block of text the logger appends for the current error (lines end with CR LF).
QString errorLogBlock(const QString& identity);

// The eleven values of the log row, in the order of updVelunlog's parameters.
QVariantList errorLogRow(const QString& identity);

// Where the log row goes (the catalogue plugs updVelunlog in); may throw.
using LogRowSink = std::function<void(const QVariantList& values)>;
void setLogRowSink(LogRowSink sink);

// Runs body as a procedure with an error handler. Returns true when it ended normally.
// On a failure, after the log and the pop, followUp may read the restored error.
bool runHandled(const QString& identity, const std::function<void()>& body,
                const std::function<void(const ErrObject&)>& followUp = {}, QWidget* form = nullptr);

// Runs body, a procedure without a handler of its own, from the event loop: a failure that would
// reach the loop is logged under identity (no call-trace entry) instead. Returns true when it ended normally.
bool logEscaped(const QString& identity, const std::function<void()>& body);
