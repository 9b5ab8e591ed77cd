/*
 * Starts the setup tool: regional settings, Qt translations and the design font are applied first,
 * then Main gets the arguments after the program name, joined by blanks.
 */
#include "platform/CzechFormat.h"
#include "platform/widgets/DesignFont.h"
#include "setup_tool/KalmisetModule.h"

#include <QApplication>
#include <QStringList>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kalmiset"));
    czech::applyRegionalSettings();
    czech::installQtTranslations();
    designfont::apply();
    const QString commandLine = app.arguments().mid(1).join(QLatin1Char(' '));
    // False ends with Module1's exit code, and the event loop never runs.
    if (!kalmiset::Main(commandLine))
        return kalmiset::Module1().exitCode;
    return app.exec();
}
