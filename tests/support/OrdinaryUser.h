#pragma once
#include <QByteArray>
#include <QString>

#include <functional>

#include <sys/wait.h>
#include <unistd.h>

// Runs work in a child process as an ordinary user, so that file permissions hold as they do
// for the program's users (as root, the child first becomes "nobody"). Returns the text work
// returned, or a text starting with "!" when the child could not run it.
inline QString runAsOrdinaryUser(const std::function<QString()>& work)
{
    int channel[2];
    if (::pipe(channel) != 0)
        return QStringLiteral("!pipe");
    const pid_t child = ::fork();
    if (child < 0)
        return QStringLiteral("!fork");
    if (child == 0) {
        ::close(channel[0]);
        QByteArray answer;
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0))
            answer = "!setuid";
        else
            answer = work().toUtf8();
        const char* at = answer.constData();
        qsizetype left = answer.size();
        while (left > 0) {
            const ssize_t written = ::write(channel[1], at, size_t(left));
            if (written <= 0)
                break;
            at += written;
            left -= written;
        }
        ::_exit(0);
    }
    ::close(channel[1]);
    QByteArray answer;
    char buffer[4096];
    ssize_t got = 0;
    while ((got = ::read(channel[0], buffer, sizeof buffer)) > 0)
        answer.append(buffer, got);
    ::close(channel[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!WIFEXITED(status))
        return QStringLiteral("!child ended abnormally");
    return QString::fromUtf8(answer);
}
