#pragma once
#include "platform/widgets/DialogHooks.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <functional>

class QDialog;

// Installs dialog hooks that answer from a script and record every question; restores the
// defaults when it goes out of scope. A dialog without a scripted answer fails the test.
class ScriptedDialogs {
public:
    ScriptedDialogs();
    ~ScriptedDialogs();

    struct Asked {
        QString kind;     // "message", "open", "save", "folder", "print", "pageSetup", "input", "exec"
        QString text;     // prompt or title
        QString title;
        int style = 0;
    };

    // Answers are taken in order, whatever the kind of dialog.
    void answer(const QVariant& value);                    // int for messages, text for files, bool for print
    void answerExec(std::function<int(QDialog*)> driver);  // drives a modal form

    const QList<Asked>& asked() const { return asked_; }
    QStringList messages() const;  // the prompts of the message boxes, in order
    int remaining() const { return int(answers_.size()); }

private:
    QVariant next(const Asked& asked);
    QList<Asked> asked_;
    QList<QVariant> answers_;
    QList<std::function<int(QDialog*)>> drivers_;
};
