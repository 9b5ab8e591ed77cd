/*
 * Replaces every dialog hook with a lambda that records the question in asked_ and answers it from
 * a script. Messages, file choosers, print, page setup and input boxes all take from the one
 * answers_ queue, in the order they are asked, whatever their kind. Modal forms take from the
 * separate drivers_ queue instead. Running out of either queue adds a test failure but still gives
 * the caller a value. The destructor puts the default hooks back.
 */
#include "ScriptedDialogs.h"

#include <QDialog>
#include <gtest/gtest.h>

ScriptedDialogs::ScriptedDialogs()
{
    dialogs::Hooks& h = dialogs::hooks();
    h.message = [this](const dialogs::MessageRequest& r) {
        const QVariant v = next({QStringLiteral("message"), r.prompt, r.title, r.style});
        // With no scripted answer the variant is invalid, and the box returns its style's escape
        // button, as if the user had dismissed it.
        return v.isValid() ? v.toInt() : int(dialogs::describeStyle(r.style).escapeButton);
    };
    const auto file = [this](const char* kind) {
        return [this, kind](const dialogs::FileRequest& r) {
            return next({QString::fromLatin1(kind), r.title, r.title, 0}).toString();
        };
    };
    h.openFile = file("open");
    h.saveFile = file("save");
    h.folder = file("folder");
    // An unscripted print or page setup turns the invalid variant into false, which reads as
    // cancelled.
    h.print = [this](QPrinter*, QWidget*) { return next({QStringLiteral("print"), {}, {}, 0}).toBool(); };
    h.pageSetup = [this](QPrinter*, QWidget*) { return next({QStringLiteral("pageSetup"), {}, {}, 0}).toBool(); };
    h.input = [this](const dialogs::InputRequest& r) -> std::optional<QString> {
        const QVariant v = next({QStringLiteral("input"), r.prompt, r.title, 0});
        // An invalid variant means no scripted answer, and it becomes nullopt, which reads as a
        // cancelled input box.
        if (!v.isValid())
            return std::nullopt;
        return v.toString();
    };
    // Forms bypass next() because they use their own queue. They are still recorded first, so
    // asked() shows them even when no driver was scripted.
    h.exec = [this](QDialog* dialog) {
        asked_.append({QStringLiteral("exec"), dialog->objectName(), dialog->windowTitle(), 0});
        if (drivers_.isEmpty()) {
            ADD_FAILURE() << "unexpected modal form " << dialog->objectName().toStdString();
            // With no driver, the form is reported as rejected so the code under test can carry
            // on.
            return int(QDialog::Rejected);
        }
        return drivers_.takeFirst()(dialog);
    };
}

ScriptedDialogs::~ScriptedDialogs() { dialogs::restoreDefaultHooks(); }

void ScriptedDialogs::answer(const QVariant& value) { answers_.append(value); }

void ScriptedDialogs::answerExec(std::function<int(QDialog*)> driver) { drivers_.append(std::move(driver)); }

QStringList ScriptedDialogs::messages() const
{
    QStringList prompts;
    for (const Asked& a : asked_) {
        if (a.kind == QLatin1String("message"))
            prompts << a.text;
    }
    return prompts;
}

QVariant ScriptedDialogs::next(const Asked& asked)
{
    // The question is recorded before the queue is checked, so an unexpected dialog still shows up
    // in asked().
    asked_.append(asked);
    if (answers_.isEmpty()) {
        ADD_FAILURE() << "unexpected " << asked.kind.toStdString() << ": " << asked.text.toStdString();
        return {};
    }
    return answers_.takeFirst();
}
