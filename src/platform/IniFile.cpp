/*
 * Reads and updates key=value entries of INI-style files. It reads the raw bytes through a guarded
 * open, splits them into lines and scans for the section and key. readValue returns the first
 * match under any header with the section's name. writeValue edits the line list in one of three
 * ways: it replaces the key line, inserts a new one in the first matching section, or appends a
 * new section. It then writes the file back whole through filereplace, keeping its line endings.
 */
#include "IniFile.h"

#include "FileReplace.h"

#include <QFile>
#include <QStringList>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ini {

namespace {

// bytes is filled only when state is Readable.
struct Content {
    FileState state = FileState::Missing;
    QByteArray bytes;
};

// Read as UTF-8, a UTF-16 file would show no key at all.
bool isUtf16(const QByteArray& bytes)
{
    return bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF");
}

// Opened without blocking (a pipe would wait for a writer) and read only when it is a regular
// file of a sane size.
Content readContent(const QString& path)
{
    // ENOENT or ENOTDIR means Missing; any other failure, such as EACCES, means Unreadable.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return {errno == ENOENT || errno == ENOTDIR ? FileState::Missing : FileState::Unreadable, {}};
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > kMaxFileSize) {
        ::close(fd);
        return {FileState::Unreadable, {}};
    }
    QFile file;
    // AutoCloseHandle makes QFile close the descriptor when it is destroyed. Only when open fails
    // is it closed by hand.
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return {FileState::Unreadable, {}};
    }
    // Reading one byte past the limit catches a file that grew after fstat; that extra byte makes
    // it Unreadable.
    Content content{FileState::Readable, file.read(kMaxFileSize + 1)};
    if (content.bytes.size() > kMaxFileSize || isUtf16(content.bytes))
        return {FileState::Unreadable, {}};
    return content;
}

QStringList linesOf(const QByteArray& bytes, bool* crlf = nullptr)
{
    const QString text = QString::fromUtf8(bytes);
    // A single "\r\n" anywhere makes the whole file be written back with CRLF endings.
    if (crlf)
        *crlf = text.contains(QLatin1String("\r\n"));
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString& line : lines) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    }
    // A final newline leaves an empty last element. Dropping it keeps each rewrite from adding a
    // blank line: "a\n" gives ["a", ""], which becomes ["a"].
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// The section name of a "[name]" line, or a null string.
QString sectionOf(const QString& line)
{
    const QString t = line.trimmed();
    if (t.startsWith(QLatin1Char('[')) && t.endsWith(QLatin1Char(']')))
        return t.mid(1, t.size() - 2).trimmed();
    return {};
}

bool isKeyLine(const QString& line, const QString& key, QString* value)
{
    const QString t = line.trimmed();
    // Lines starting with ';' are comments and never match, not even "; key=x".
    if (t.startsWith(QLatin1Char(';')))
        return false;
    const int eq = t.indexOf(QLatin1Char('='));
    // Only the first '=' splits the line, so "Path = a=b" gives the value "a=b".
    if (eq < 0 || t.left(eq).trimmed().compare(key, Qt::CaseInsensitive) != 0)
        return false;
    if (value)
        *value = t.mid(eq + 1).trimmed();
    return true;
}

}  // namespace

FileState fileState(const QString& path) { return readContent(path).state; }

QString readValue(const QString& path, const QString& section, const QString& key, const QString& defaultValue)
{
    bool inSection = false;
    // For a missing or unreadable file the bytes are empty, there are no lines, and the default is
    // returned.
    for (const QString& line : linesOf(readContent(path).bytes)) {
        const QString name = sectionOf(line);
        if (!name.isNull()) {
            // Every header resets inSection, so a key is found only under a matching header. A
            // later repeat of the same section is searched as well.
            inSection = name.compare(section, Qt::CaseInsensitive) == 0;
            continue;
        }
        QString value;
        if (inSection && isKeyLine(line, key, &value))
            return value;
    }
    return defaultValue.trimmed();
}

bool writeValue(const QString& path, const QString& section, const QString& key, const QString& value)
{
    const Content content = readContent(path);
    // A Missing file is treated as empty content, so the file gets created.
    if (content.state == FileState::Unreadable)
        return false;
    bool crlf = false;
    QStringList lines = linesOf(content.bytes, &crlf);
    const QString entry = key + QLatin1Char('=') + value;
    int sectionStart = -1;
    int insertAt = -1;
    bool written = false;
    for (int i = 0; i < lines.size() && !written; ++i) {
        const QString name = sectionOf(lines.at(i));
        if (!name.isNull()) {
            // Stops at the first header after the matching section, so only the first matching
            // section is ever edited.
            if (sectionStart >= 0)
                break;
            if (name.compare(section, Qt::CaseInsensitive) == 0) {
                sectionStart = i;
                insertAt = i + 1;
            }
            continue;
        }
        if (sectionStart < 0)
            continue;
        if (isKeyLine(lines.at(i), key, nullptr)) {
            lines[i] = entry;
            written = true;
        } else if (!lines.at(i).trimmed().isEmpty()) {
            // insertAt follows the last non-blank line of the section, comments included. A new
            // key therefore goes before the blank lines that separate sections: adding y to
            // "[A]\nx=1\n\n[B]" puts "y=…" right after "x=1".
            insertAt = i + 1;
        }
    }
    if (!written) {
        if (sectionStart < 0) {
            // A blank line goes before an appended section unless the file is empty or already
            // ends with a blank line.
            if (!lines.isEmpty() && !lines.last().trimmed().isEmpty())
                lines << QString();
            lines << QLatin1Char('[') + section + QLatin1Char(']') << entry;
        } else {
            lines.insert(insertAt, entry);
        }
    }
    const QString eol = crlf ? QStringLiteral("\r\n") : QStringLiteral("\n");
    // The joined lines always end with one line ending.
    return filereplace::replaceContent(path, (lines.join(eol) + eol).toUtf8());
}

}  // namespace ini
