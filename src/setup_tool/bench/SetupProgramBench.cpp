// Times the engine's setup program as a whole process, several runs into fresh folders.
// Usage: revize-bench-setup <path of MSDEx86.exe> [runs]
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

// Each run writes a response file into a new temporary folder, with SzDir and SzDataDir pointing
// at a "msde" subfolder there. It gives the process its own XDG_CONFIG_HOME and times only the
// process, from its start to its exit.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: revize-bench-setup <MSDEx86.exe> [runs]\n");
        return 2;
    }
    // With no second argument, ten runs are made.
    const int runs = args.size() > 2 ? args.at(2).toInt() : 10;
    std::vector<double> ms;
    for (int i = 0; i < runs; ++i) {
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("msde"));
        const QString iss = dir.filePath(QStringLiteral("setup.iss"));
        QFile f(iss);
        if (!f.open(QIODevice::WriteOnly))
            return 1;
        f.write(QStringLiteral("[SetupTypeSQL-0]\nSzDir=%1\nSzDataDir=%1\n").arg(target).toUtf8());
        f.close();
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("config")));
        p.setProcessEnvironment(env);
        QElapsedTimer t;
        t.start();
        p.start(args.at(1), {QStringLiteral("-s"), QStringLiteral("-a"), QStringLiteral("-f1"), iss, QStringLiteral("-SMS")});
        // A run that does not finish within 60 seconds, or that exits with a nonzero code, ends
        // the whole bench with status 1, so a summary is printed only when every run succeeded.
        if (!p.waitForFinished(60000) || p.exitCode() != 0) {
            std::fprintf(stderr, "run %d failed\n", i + 1);
            return 1;
        }
        ms.push_back(t.nsecsElapsed() / 1e6);
    }
    // Sorting lets min, max and median be read by position; with 10 runs the median is ms[5], the
    // upper of the two middle values.
    std::sort(ms.begin(), ms.end());
    double sum = 0;
    for (double v : ms)
        sum += v;
    std::printf("setup program, %d runs: min %.1f ms, median %.1f ms, mean %.1f ms, max %.1f ms\n", runs, ms.front(),
                ms[ms.size() / 2], sum / ms.size(), ms.back());
    return 0;
}
