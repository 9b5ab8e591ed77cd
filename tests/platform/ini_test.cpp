#include "platform/IniFile.h"
#include "support/TempFolder.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

void writeFile(const QString& path, const QByteArray& content)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(content);
}

QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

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

INSTANTIATE_TEST_SUITE_P(
    Cases, IniRead,
    ::testing::Values(
        ReadCase{"blanks_around_key_and_value", "SQLServer", "ServerName", "", "(local)"},
        ReadCase{"names_without_case", "sqlserver", "SERVERNAME", "", "(local)"},
        ReadCase{"empty_value_is_not_default", "SQLServer", "BackupDir", "x", ""},
        ReadCase{"missing_key_gives_default", "SQLServer", "UserName", "  dflt ", "dflt"},
        ReadCase{"missing_section_gives_default", "Install", "Poprve", "", ""},
        // Values used to be cut to 49 characters, sending backups to a wrong folder.
        ReadCase{"long_value_read_whole", "Soubory", "Databaze", "",
                 "/opt/revize/data/revize_database_file_with_a_long_name_1234.db"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(IniRead, MissingFileGivesDefault)
{
    EXPECT_EQ(ini::readValue(QStringLiteral("/nonexistent/Revize.ini"), QStringLiteral("A"), QStringLiteral("b"),
                             QStringLiteral("d")),
              QStringLiteral("d"));
}

TEST(IniWrite, ReplacesValueKeepingOtherLinesAndComments)
{
    TempFolder folder;
    const QString path = folder.file(QStringLiteral("Revize.ini"));
    writeFile(path, kSample);
    ASSERT_TRUE(ini::writeValue(path, QStringLiteral("sqlserver"), QStringLiteral("backupdir"), QStringLiteral("/zalohy/")));
    QByteArray expected = kSample;
    expected.replace("BackupDir=\r\n", "backupdir=/zalohy/\r\n");
    EXPECT_EQ(readFile(path), expected);
}

TEST(IniWrite, AddsKeyAtEndOfItsSection)
{
    TempFolder folder;
    const QString path = folder.file(QStringLiteral("Revize.ini"));
    writeFile(path, kSample);
    ASSERT_TRUE(ini::writeValue(path, QStringLiteral("SQLServer"), QStringLiteral("UserName"), QStringLiteral("technik")));
    QByteArray expected = kSample;
    expected.replace("BackupDir=\r\n", "BackupDir=\r\nUserName=technik\r\n");
    EXPECT_EQ(readFile(path), expected);
}

TEST(IniWrite, CreatesFileAndSection)
{
    TempFolder folder;
    const QString path = folder.file(QStringLiteral("new.ini"));
    ASSERT_TRUE(ini::writeValue(path, QStringLiteral("Install"), QStringLiteral("Poprve"), QStringLiteral("0")));
    ASSERT_TRUE(ini::writeValue(path, QStringLiteral("Soubory"), QStringLiteral("Databaze"), QStringLiteral("data/revize.db")));
    ASSERT_TRUE(ini::writeValue(path, QStringLiteral("Install"), QStringLiteral("DB_Pripojena"), QStringLiteral("1")));
    EXPECT_EQ(readFile(path), QByteArray("[Install]\nPoprve=0\nDB_Pripojena=1\n\n[Soubory]\nDatabaze=data/revize.db\n"));
    EXPECT_EQ(ini::readValue(path, QStringLiteral("Install"), QStringLiteral("DB_Pripojena"), {}), QStringLiteral("1"));
}

TEST(IniWrite, CzechTextRoundTrips)
{
    TempFolder folder;
    const QString path = folder.file(QStringLiteral("c.ini"));
    const QString value = QStringLiteral("Zálohy – Příliš žluťoučký kůň");
    ASSERT_TRUE(ini::writeValue(path, QStringLiteral("SQLServer"), QStringLiteral("BackupDir"), value));
    EXPECT_EQ(ini::readValue(path, QStringLiteral("SQLServer"), QStringLiteral("BackupDir"), {}), value);
}

}  // namespace
