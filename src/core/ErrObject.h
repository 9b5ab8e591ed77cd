#pragma once
#include <QList>
#include <QString>

class RuntimeError;

// The program's error object: the current error and a stack of saved errors.
class ErrObject {
public:
    ErrObject();

    qint32 Number = 0;
    QString Description;
    QString HelpFile;
    qint32 HelpContext = 0;
    QString Source;
    qint32 Erl = 0;  // line of the failure, 0 when the procedure numbers no lines

    void Clear();
    void Push();
    void Pop();  // raises error 28 when nothing was pushed

    // Makes a caught failure the current error.
    void Raise(const RuntimeError& error);

    int stackDepth() const { return int(stack_.size()) - 1; }

private:
    struct Saved {
        QString description;
        qint32 helpContext = 0;
        QString helpFile;
        qint32 number = 0;
    };
    QList<Saved> stack_;
};
