// A program that starts a long-running tool and waits for it, for the tests of tools that must
// end with the program that started them:
//   tool_starter backup_tool|waited_program <pid file>
// The tool writes its process id into the pid file (whole, by a rename), then sleeps.
#include "backup/restore/ToolRunner.h"
#include "platform/Process.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: tool_starter backup_tool|waited_program <pid file>\n");
        return 2;
    }
    const QStringList script{QStringLiteral("-c"), QStringLiteral("echo $$ > \"$1.part\" && mv \"$1.part\" \"$1\" && exec sleep 600"),
                             QStringLiteral("sh"), args.at(1)};
    if (args.at(0) == QLatin1String("backup_tool"))
        backup::runTool(QStringLiteral("sh"), script);
    else
        process::runAndWait(QStringLiteral("/bin/sh"), script);
    return 0;
}
