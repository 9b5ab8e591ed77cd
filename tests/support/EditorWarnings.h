#pragma once
#include <QString>
#include <QStringList>
#include <QtGlobal>

// While it lives, catches Qt's warnings that an item view was asked to commit or close a cell box
// it does not hold (a box closed the wrong way); other messages go on as before.
class EditorWarnings {
public:
    EditorWarnings()
    {
        caught().clear();
        previous() = qInstallMessageHandler(&EditorWarnings::handle);
    }
    ~EditorWarnings() { qInstallMessageHandler(previous()); }
    EditorWarnings(const EditorWarnings&) = delete;
    EditorWarnings& operator=(const EditorWarnings&) = delete;

    QString all() const { return caught().join(QLatin1Char('\n')); }

private:
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& message)
    {
        if (message.contains(QLatin1String("does not belong to this view")))
            caught() << message;
        else if (previous())
            previous()(type, context, message);
    }
    static QStringList& caught()
    {
        static QStringList messages;
        return messages;
    }
    static QtMessageHandler& previous()
    {
        static QtMessageHandler handler = nullptr;
        return handler;
    }
};
