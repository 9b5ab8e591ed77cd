/*
 * Checks the INI reader and writer. readValue finds a key by section with names compared without
 * case and blanks trimmed, and falls back to the default for a missing file, section or key.
 * writeValue changes one line in place, adds a key at the end of its section, or creates the file
 * and section. fileState classifies what stands at the path, and only a regular file of at most
 * kMaxFileSize bytes is read or written.
 */
#include "platform/IniFile.h"
#include "support/TempFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

// An ASSERT in a void helper returns only from the helper: the test is marked failed but its
// caller goes on.
void writeFile(const QString& path, const QByteArray& content)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(content);
}

// Unlike the helper in the file-replace tests, this returns an empty array for a file that cannot
// be opened.
QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The sample has CRLF line endings, a comment line, blanks around key and value, an empty value,
// and a path longer than 49 characters.
const QByteArray kSample = "; installation\r\n"
                           "[SQLServer]\r\n"
                           "  ServerName  =   (local)   \r\n"
                           "Database=revize\r\n"
                           "BackupDir=\r\n"
                           "\r\n"
                           "[Soubory]\r\n"
                           "Databaze=/opt/revize/data/revize_database_file_with_a_long_name_1234.db\r\n";

struct ReadCase {
    const char* name;
    const char* section;
    const char* key;
    const char* defaultValue;
    const char* expected;
};

class IniRead : public ::testing::TestWithParam<ReadCase> {};

TEST_P(IniRead, ReturnsValueOrDefault)
{
    TempFolder folder;
    const QString path = folder.file(QStringLiteral("Revize.ini"));
    writeFile(path, kSample);
    const ReadCase& c = GetParam();
    EXPECT_EQ(ini::readValue(path, QString::fromUtf8(c.section), QString::fromUtf8(c.key), QString::fromUtf8(c.defaultValue)),
              QString::fromUtf8(c.expected));
}

// The default is trimmed too ("  dflt " comes back as "dflt"). An empty value that is present is
// returned as empty rather than replaced by the default.
INSTANTIATE_TEST_SUITE_P(
    Cases, IniRead,
    ::testing::Values(
        ReadCase{"blanks_around_key_and_value", "SQLServer", "ServerName", "", "(local)"},
        ReadCase{"names_without_case", "sqlserver", "SERVERNAME", "", "(local)"},
        ReadCase{"empty_value_is_not_default", "SQLServer", "BackupDir", "x", ""},
        ReadCase{"missing_key_gives_default", "SQLServer", "UserName", "  dflt ", "dflt"},
        ReadCase{"missing_section_gives_default", "Install", "Poprve", "", ""},
        // A long value is read whole: cut to 49 characters it sends backups to a wrong folder.
        ReadCase{"long_value_read_whole", "Soubory", "Databaze", "",
                 "/opt/revize/data/revize_database_file_with_a_long_name_1234.db"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(IniRead, MissingFileGivesDefault)
{
    EXPECT_EQ(ini::readValue(QStringLiteral("/nonexistent/Revize.ini"), QStringLiteral("A"), QStringLiteral("b"),
                             QStringLiteral("d")),
              QStringLiteral("d"));
}

// A value written into the sample: the file is the sample with one line changed, every other line
// and comment kept.
struct WriteCase {
    const char* name;
    const char* section;
    const char* key;
    const char* value;
    const char* line;      // the sample's line that changes
    const char* becomes;   // what stands there afterwards
};

void PrintTo(const WriteCase& c, std::ostream* os) { *os << c.name; }

class IniWriteIntoSample : public ::testing::TestWithParam<WriteCase> {};

TEST_P(IniWriteIntoSample, ChangesOnlyItsLine)
{
    TempFolder folder;
    const QString path = folder.file(QStringLiteral("Revize.ini"));
    writeFile(path, kSample);
    const WriteCase& c = GetParam();
    ASSERT_TRUE(ini::writeValue(path, QString::fromUtf8(c.section), QString::fromUtf8(c.key), QString::fromUtf8(c.value)));
    QByteArray expected = kSample;
    // The expected file is the sample with the changed line swapped in; QByteArray::replace
    // changes every occurrence, and each changed line appears once in the sample.
    expected.replace(c.line, c.becomes);
    EXPECT_EQ(readFile(path), expected);
}

// The key is written as the caller spelled it ("backupdir") while the file's CRLF ending is kept.
// A new key goes after the section's last key, before the blank line that ends the section.
INSTANTIATE_TEST_SUITE_P(
    Cases, IniWriteIntoSample,
    ::testing::Values(
        WriteCase{"replaces_value_keeping_other_lines_and_comments", "sqlserver", "backupdir", "/zalohy/",
                  "BackupDir=\r\n", "backupdir=/zalohy/\r\n"},
        WriteCase{"adds_key_at_end_of_its_section", "SQLServer", "UserName", "technik",
                  "BackupDir=\r\n", "BackupDir=\r\nUserName=technik\r\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(IniWrite, CreatesFileAndSection)
{
    TempFolder folder;
    const QString path = folder.file(QStringLiteral("new.ini"));
    ASSERT_TRUE(ini::writeValue(path, QStringLiteral("Install"), QStringLiteral("Poprve"), QStringLiteral("0")));
    ASSERT_TRUE(ini::writeValue(path, QStringLiteral("Soubory"), QStringLiteral("Databaze"), QStringLiteral("data/revize.db")));
    ASSERT_TRUE(ini::writeValue(path, QStringLiteral("Install"), QStringLiteral("DB_Pripojena"), QStringLiteral("1")));
    // A new file gets "\n" line endings with an empty line between sections, and the later Install
    // key joins the existing section instead of going to the end.
    EXPECT_EQ(readFile(path), QByteArray("[Install]\nPoprve=0\nDB_Pripojena=1\n\n[Soubory]\nDatabaze=data/revize.db\n"));
    EXPECT_EQ(ini::readValue(path, QStringLiteral("Install"), QStringLiteral("DB_Pripojena"), {}), QStringLiteral("1"));
}

TEST(IniWrite, CzechTextRoundTrips)
{
    TempFolder folder;
    const QString path = folder.file(QStringLiteral("c.ini"));
    // The value holds characters outside Latin-1, so the round trip checks that nothing is lost in
    // the file's encoding.
    const QString value = QStringLiteral("Zálohy – Příliš žluťoučký kůň");
    ASSERT_TRUE(ini::writeValue(path, QStringLiteral("SQLServer"), QStringLiteral("BackupDir"), value));
    EXPECT_EQ(ini::readValue(path, QStringLiteral("SQLServer"), QStringLiteral("BackupDir"), {}), value);
}

}  // namespace

namespace {

// What stands at the path of the file.
struct FileCase {
    const char* name;
    std::function<void(const QString& path)> make;
    ini::FileState state;
};

// Creates a FIFO with owner-only read and write; opening it for reading would block until a writer
// appears.
void makePipe(const QString& path) { ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0); }
// QFile::link makes a symbolic link here, so fileState sees the link and its target.
void linkTo(const char* target, const QString& path) { ASSERT_TRUE(QFile::link(QString::fromLatin1(target), path)); }

class IniFileKinds : public ::testing::TestWithParam<FileCase> {};

// Only a regular file of sane size is read and written: a pipe would block the reader for ever, and
// a link to /dev/zero or /dev/urandom would be read without end.
TEST_P(IniFileKinds, OnlyARegularFileOfSaneSizeIsReadAndWritten)
{
    TempFolder folder;
    const QString path = folder.file(QStringLiteral("Revize.ini"));
    GetParam().make(path);
    EXPECT_EQ(ini::fileState(path), GetParam().state);
    const QString value = ini::readValue(path, QStringLiteral("SQLServer"), QStringLiteral("ServerName"), QStringLiteral("d"));
    if (GetParam().state == ini::FileState::Readable) {
        EXPECT_EQ(value, QStringLiteral("(local)"));
        return;
    }
    EXPECT_EQ(value, QStringLiteral("d"));
    // A missing file is not written here, because writeValue would create it, as the
    // CreatesFileAndSection test shows.
    if (GetParam().state == ini::FileState::Missing)
        return;
    // An unreadable file is left as it is, never replaced by a new one.
    const QFileInfo before(path);
    // The write must fail and leave the entry as it was: no link swapped for a file, no change of
    // kind or size.
    EXPECT_FALSE(ini::writeValue(path, QStringLiteral("Install"), QStringLiteral("Poprve"), QStringLiteral("0")));
    const QFileInfo after(path);
    EXPECT_EQ(after.isSymLink(), before.isSymLink());
    EXPECT_EQ(after.isFile(), before.isFile());
    EXPECT_EQ(after.isDir(), before.isDir());
    EXPECT_EQ(QFileInfo(path).size(), before.size());
}

const QByteArray kValid = "[SQLServer]\nServerName=(local)\n";

// at_the_limit pads with newlines to exactly kMaxFileSize bytes and is readable, while one byte
// more is unreadable. A link to a regular file is followed, and a dangling link counts as missing.
INSTANTIATE_TEST_SUITE_P(
    Cases, IniFileKinds,
    ::testing::Values(
        FileCase{"regular", [](const QString& p) { writeFile(p, kValid); }, ini::FileState::Readable},
        FileCase{"at_the_limit",
                 [](const QString& p) { writeFile(p, kValid + QByteArray(ini::kMaxFileSize - kValid.size(), '\n')); },
                 ini::FileState::Readable},
        FileCase{"link_to_regular",
                 [](const QString& p) {
                     writeFile(p + QStringLiteral(".real"), kValid);
                     ASSERT_TRUE(QFile::link(p + QStringLiteral(".real"), p));
                 },
                 ini::FileState::Readable},
        FileCase{"missing", [](const QString&) {}, ini::FileState::Missing},
        FileCase{"dangling_link", [](const QString& p) { linkTo("/nonexistent/Revize.ini", p); }, ini::FileState::Missing},
        FileCase{"over_the_limit",
                 [](const QString& p) { writeFile(p, kValid + QByteArray(ini::kMaxFileSize - kValid.size() + 1, '\n')); },
                 ini::FileState::Unreadable},
        FileCase{"pipe", makePipe, ini::FileState::Unreadable},
        FileCase{"link_to_dev_zero", [](const QString& p) { linkTo("/dev/zero", p); }, ini::FileState::Unreadable},
        FileCase{"link_to_dev_urandom", [](const QString& p) { linkTo("/dev/urandom", p); }, ini::FileState::Unreadable},
        FileCase{"folder", [](const QString& p) { ASSERT_TRUE(QDir().mkpath(p)); }, ini::FileState::Unreadable},
        FileCase{"utf16",
                 [](const QString& p) {
                     const QString text = QString::fromLatin1(kValid);
                     // The same text written as UTF-16 after the byte order mark "\xFF\xFE", in
                     // the host's byte order, is classed unreadable.
                     writeFile(p, QByteArray("\xFF\xFE", 2)
                                      + QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2));
                 },
                 ini::FileState::Unreadable}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
