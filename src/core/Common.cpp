/*
 * Small settings, path and text helpers. The two INI functions read and write the file named by
 * Module1().CestaINI. The path helpers work on "/"-separated text. SouborExistuje runs its path
 * through Bez_uvozovek first, so a quoted path with blanks around it is accepted.
 */
#include "Common.h"

#include "Module1.h"
#include "platform/widgets/DialogHooks.h"
#include "platform/IniFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

QString Cti_INI(const QString& section, const QString& key, const QString& defaultValue)
{
    return ini::readValue(Module1().CestaINI, section, key, defaultValue);
}

void Zapis_INI(const QString& section, const QString& key, const QString& value)
{
    ini::writeValue(Module1().CestaINI, section, key, value);
}

QString Docasny_adresar()
{
    QString path = QDir::tempPath();
    // Trailing slashes go, but a lone "/" stays because the loop stops at one character: "/tmp//"
    // becomes "/tmp".
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return path;
}

void Prazdna_procedura(const QString&, const QString&) {}

QString Vyber_slozku(QWidget* owner)
{
    const QString chosen = dialogs::getExistingDirectory({owner, QStringLiteral("Vyberte složku:"), QString(), QString()});
    if (chosen.isEmpty())
        return {};
    QString folder = chosen + QLatin1Char('/');
    // Repeats collapse until none remain, so a chosen folder that already ends in "/" still gets
    // only one: "C:/" plus "/" gives "C:/" again.
    while (folder.contains(QLatin1String("//")))
        folder.replace(QLatin1String("//"), QLatin1String("/"));
    return folder;
}

bool SouborExistuje(const QString& path)
{
    QString p = Bez_uvozovek(path);
    if (p.endsWith(QLatin1Char('/')))
        p.chop(1);
    // Empty text and folders count as missing. Anything else is tested by opening it for reading,
    // so a file that cannot be opened also reads as missing.
    if (p.isEmpty() || QFileInfo(p).isDir())
        return false;
    QFile file(p);
    return file.open(QIODevice::ReadOnly);
}

QString Adresar_cesty(const QString& path)
{
    const int slash = int(path.lastIndexOf(QLatin1Char('/')));
    // Gives the text before the last "/": "a/b/c.txt" gives "a/b". Text with no slash comes back
    // whole.
    return slash < 0 ? path : path.left(slash);
}

QString Bez_uvozovek(const QString& text)
{
    QString t = text;
    while (t.startsWith(QLatin1Char(' ')))
        t.remove(0, 1);
    while (t.endsWith(QLatin1Char(' ')))
        t.chop(1);
    // Only a matched pair of quotes around the trimmed text is removed: "\"x\"" gives "x", while a
    // lone "\"" stays.
    if (t.size() >= 2 && t.startsWith(QLatin1Char('"')) && t.endsWith(QLatin1Char('"')))
        t = t.mid(1, t.size() - 2);
    return t;
}
