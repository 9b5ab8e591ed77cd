/*
 * Tests importing a question bank in two ways: through the frmImportTestu window, from the local
 * HTTP server or from a file on disk, and through library::importQuestionBank directly.
 * ImportWindow writes a Revize.ini whose [Import] Server is the fixture's server. It also points
 * TMPDIR into the test folder, so leftover temporary files can be detected, and sets small limits
 * before it opens the window. Each refusal case checks the Czech reason shown and that questions
 * and circuits stay as they were. The number cases also back up the database and restore it after
 * the import.
 */
#include "ImportFixture.h"
#include "WindowFixture.h"

#include "backup/RestoreOutcome.h"

#include "core/Module1.h"
#include "library/QuestionImport.h"
#include "library/frmImportTestu.h"
#include "platform/RuntimeError.h"
#include "support/CraftedSchema.h"
#include "support/TempFolder.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <thread>
#include <tuple>
#include <unistd.h>

using namespace importfixture;

namespace {

const QString kMember = QStringLiteral("test_otazky.mdb");

class ImportWindow : public LibraryWindowTest {
protected:
    // The server is started before the ini is written, because the ini needs its port. The window
    // opens last, so it sees both the ini and the limits.
    void SetUp() override
    {
        LibraryWindowTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        server = std::make_unique<HttpServer>();
        Module1().CestaINI = folder.file(QStringLiteral("Revize.ini"));
        QFile ini(Module1().CestaINI);
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        // The ini is written with CRLF line ends, as one [Import] section holding the server's
        // address.
        ini.write("[Import]\r\nServer=" + server->hostAndPort().toLatin1() + "\r\n");
        ini.close();
        tmp = folder.file(QStringLiteral("tmp"));
        QDir().mkpath(tmp);
        // The previous TMPDIR is kept so TearDown can restore it. Meanwhile every temporary file
        // of the import lands in tmp, where tmpIsEmpty can check it.
        previousTmp = qgetenv("TMPDIR");
        qputenv("TMPDIR", tmp.toLocal8Bit());
        // The failure cases below show what four of these mean: 200000 bytes of server reply,
        // 2000000 bytes of member, 30 questions and 20000 bytes of text.
        frmImportTestu::setLimits({200000, 2000000, 1500, 30, 20000});
        main->mnuImportTestovýchOtázek_Click();
        w = frmImportTestu::instance();
        ASSERT_NE(w, nullptr);
        // The bank is counted after the window opens, so every later comparison is against what
        // the import found.
        bankBefore = count(QStringLiteral("testy_otázky"));
    }
    void TearDown() override
    {
        // TMPDIR and the limits are restored before the window goes with the base teardown.
        qputenv("TMPDIR", previousTmp);
        frmImportTestu::setLimits({});
        server.reset();
        LibraryWindowTest::TearDown();
    }

    // Uses questionFile's n questions in circuits 1 and 2, zipped under the member name the import
    // looks for.
    QByteArray goodArchive(int n = 5) { return zipOf(folder.path(), {{kMember.toUtf8(), questionFile(folder.path(), n)}}); }
    // Empty means the import removed its download and unpacked member, whether it succeeded or
    // not.
    bool tmpIsEmpty() const { return QDir(tmp).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty(); }
    // Returns the full path of the written file, for the open dialog to answer with.
    QString writeFile(const QString& name, const QByteArray& bytes)
    {
        QFile f(folder.file(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return f.fileName();
    }

    std::unique_ptr<HttpServer> server;
    frmImportTestu* w = nullptr;
    QString tmp;
    QByteArray previousTmp;
    int bankBefore = 0;
};

TEST_P(ImportWindow, ServerArchiveReplacesTheBank)
{
    // The defaults: the Internet source is chosen and browsing for a file is disabled until the
    // disk source is picked.
    EXPECT_TRUE(w->optInet()->isChecked());
    EXPECT_FALSE(w->cmdProchazet()->isEnabled());
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Import testových otázek do databáze"));
    EXPECT_FALSE(w->parentWidget()) << "a window of its own, not a child window";
    server->reply(200, goodArchive(5));
    w->Command1_Click();
    EXPECT_EQ(dialogs->messages(), QStringList());
    EXPECT_EQ(w->lblZprava()->text(), QString::fromUtf8(frmImportTestu::kDone));
    // The download goes to a fixed path on the configured server.
    EXPECT_EQ(server->lastPath(), QStringLiteral("/revize/test_otazky.zip"));
    EXPECT_EQ(count(QStringLiteral("testy_otázky")), 5);
    EXPECT_EQ(count(QStringLiteral("testy_otázky"), QStringLiteral("otazka LIKE 'Dovezená otázka%'")), 5);
    // questionFile(folder, n) makes circuits 1 and 2, so two circuits replace the seeded ones.
    EXPECT_EQ(count(QStringLiteral("testy_okruhy")), 2);
    // Answers cycle a, B, c. Of five questions, the 2nd and 5th are 'B', which gives 2, stored
    // uppercase as in the file.
    EXPECT_EQ(count(QStringLiteral("testy_otázky"), QStringLiteral("spravna = 'B'")), 2) << "letters kept as given";
    EXPECT_TRUE(tmpIsEmpty()) << "download and member go with their private folder";
    EXPECT_TRUE(errorLog().isEmpty()) << errorLog().toStdString();
}

struct FailureCase {
    const char* name;
    std::function<void(HttpServer&, const QString& folder)> serve;
    const char* reason;   // the message's second line
};

// Only testy_okruhy exists, with two columns. The reason expected below shows pro_revizaky is the
// first column reported missing.
QByteArray foreignDatabase(const QString& folder)
{
    return sqliteFile(folder, {QStringLiteral("CREATE TABLE testy_okruhy (id INTEGER, popis TEXT)")});
}

// ---- crafted question files

const QString kGood = question(QStringLiteral("'Otázka'"));

// A select of every question column from the rows of source.
QString questionColumnsFrom(const QString& otazka, const QString& source)
{
    // Every column the question table needs is given, flags o1..o20 included, so the view passes
    // any column check and only its kind is refused.
    QStringList flags;
    for (int c = 1; c <= 20; ++c)
        flags << QStringLiteral("1 AS o%1").arg(c);
    return QStringLiteral("SELECT %1 AS otazka, 'a' AS odpoved1, 'b' AS odpoved2, 'c' AS odpoved3, 'a' AS spravna, 1 AS okruh, "
                          "0 AS obsluha, %2 FROM %3")
        .arg(otazka, flags.join(QStringLiteral(", ")), source);
}

// The recursive CTE has no stop condition, so a read through it never ends.
const QString kEndless = QStringLiteral("WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM r) ");

// n questions numbered in their text, each text padded to at least width characters.
QString questions(int n, int width = 0)
{
    // The first arg fills %1 with n, and the second fills %2 inside printf's '%-…s', which pads
    // each text on the right to width. For example, questions(3, 8000) gives three texts of 8000
    // or more, past 20000 together, while questions(1, 30000) passes it alone.
    return QStringLiteral("INSERT INTO testy_otázky (otazka, odpoved1, odpoved2, odpoved3, spravna, okruh, o1) "
                          "WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM r WHERE n < %1) "
                          "SELECT printf('%-%2s', 'Otázka ' || n), 'a', 'b', 'c', 'a', 1, 1 FROM r")
        .arg(n)
        .arg(width);
}

// Builds the member as an SQLite file from the statements and zips it under the expected name,
// then sets it as the server's reply.
std::function<void(HttpServer&, const QString&)> member(QStringList statements)
{
    return [statements](HttpServer& s, const QString& d) { s.reply(200, zipOf(d, {{"test_otazky.mdb", sqliteFile(d, statements)}})); };
}

// Zips the bytes as given, for members that are no database, empty or oversized.
std::function<void(HttpServer&, const QString&)> memberBytes(QByteArray bytes)
{
    return [bytes](HttpServer& s, const QString& d) { s.reply(200, zipOf(d, {{"test_otazky.mdb", bytes}})); };
}

// The window's limits here: 30 questions, 20,000 bytes of text.
const FailureCase kFailures[] = {
    // A file without rows is refused and leaves the bank as it is.
    {"empty_tables", member({kCreateCircuits, createQuestions()}), "Soubor otázek neobsahuje žádný okruh."},
    {"circuits_without_questions", member({kCreateCircuits, createQuestions(), kCircuit}),
     "Soubor otázek neobsahuje žádnou otázku."},
    {"questions_without_circuits",
     member({kCreateCircuits, createQuestions(),
             QStringLiteral("INSERT INTO testy_otázky (otazka, odpoved1, odpoved2, odpoved3, spravna) VALUES ('O', 'a', 'b', 'c', 'a')")}),
     "Soubor otázek neobsahuje žádný okruh."},
    // Questions without text or answers are refused, not taken as blank questions.
    {"null_question_text", member({kCreateCircuits, createQuestions(), kCircuit, kGood, kGood, question("NULL")}),
     "Otázka č. 3 nemá text."},
    {"blank_question_text", member({kCreateCircuits, createQuestions(), kCircuit, kGood, question("'  '")}),
     "Otázka č. 2 nemá text."},
    {"null_answer", member({kCreateCircuits, createQuestions(), kCircuit, question("'O'", "'a'", "NULL")}),
     "Otázka č. 1 nemá odpověď b)."},
    {"blank_answer", member({kCreateCircuits, createQuestions(), kCircuit, kGood, question("'O'", "'a'", "'b'", "''")}),
     "Otázka č. 2 nemá odpověď c)."},
    // Views, virtual tables and computed columns are refused before a read, which would run without
    // end or crash the program.
    {"recursive_view_of_questions",
     member({kCreateCircuits, kCircuit,
             QStringLiteral("CREATE VIEW testy_otázky AS ") + kEndless + questionColumnsFrom(QStringLiteral("'x'"), QStringLiteral("r"))}),
     "Soubor otázek smí obsahovat jen tabulky: testy_otázky je pohled."},
    {"recursive_view_of_circuits",
     member({QStringLiteral("CREATE VIEW testy_okruhy AS ") + kEndless
                 + QStringLiteral("SELECT 1 AS id, 'x' AS popis, 1 AS pro_revizaky, 1 AS pro_obsluhy FROM r"),
             createQuestions(), kGood}),
     "Soubor otázek smí obsahovat jen tabulky: testy_okruhy je pohled."},
    {"view_of_huge_blobs",
     member({kCreateCircuits, kCircuit,
             QStringLiteral("CREATE VIEW testy_otázky AS ") + questionColumnsFrom(QStringLiteral("zeroblob(1000000000)"),
                                                                                 QStringLiteral("testy_okruhy"))}),
     "Soubor otázek smí obsahovat jen tabulky: testy_otázky je pohled."},
    {"view_of_a_huge_join",
     member({kCreateCircuits, kCircuit, QStringLiteral("CREATE TABLE c (n)"),
             QStringLiteral("INSERT INTO c WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM r WHERE n < 10) SELECT n FROM r"),
             QStringLiteral("CREATE VIEW testy_otázky AS ")
                 + questionColumnsFrom(QStringLiteral("'x'"), QStringLiteral("c c1, c c2, c c3, c c4, c c5, c c6, c c7, c c8, c c9, c c10"))}),
     "Soubor otázek smí obsahovat jen tabulky: testy_otázky je pohled."},
    {"virtual_table",
     member({kCreateCircuits, kCircuit,
             QStringLiteral("CREATE VIRTUAL TABLE testy_otázky USING fts4(otazka, odpoved1, odpoved2, odpoved3, spravna, okruh, "
                            "obsluha, %1)").arg(flagColumns("").join(QStringLiteral(", ")))}),
     "Soubor otázek smí obsahovat jen tabulky: testy_otázky je virtuální tabulka."},
    {"generated_column",
     member({kCreateCircuits, kCircuit,
             createQuestions(QStringLiteral("otazka TEXT GENERATED ALWAYS AS (odpoved1 || '?') VIRTUAL")),
             QStringLiteral("INSERT INTO testy_otázky (odpoved1, odpoved2, odpoved3, spravna, okruh, o1) VALUES ('a', 'b', 'c', 'a', 1, 1)")}),
     "Tabulka testy_otázky má vypočítávaný sloupec otazka."},
    {"trigger",
     member({kCreateCircuits, createQuestions(), kCircuit, kGood,
             QStringLiteral("CREATE TRIGGER zaloz AFTER INSERT ON testy_okruhy BEGIN DELETE FROM testy_otázky; END")}),
     "Soubor otázek smí obsahovat jen tabulky: zaloz je trigger."},
    // Limits no real bank reaches.
    {"too_many_questions", member({kCreateCircuits, createQuestions(), kCircuit, questions(31)}),
     "Soubor otázek má více než 30 otázek."},
    {"one_text_over_the_limit", member({kCreateCircuits, createQuestions(), kCircuit, questions(1, 30000)}),
     "Texty v souboru otázek přesahují 20000 bajtů."},
    {"texts_over_the_limit_together", member({kCreateCircuits, createQuestions(), kCircuit, questions(3, 8000)}),
     "Texty v souboru otázek přesahují 20000 bajtů."},
    {"member_over_the_limit", memberBytes(QByteArray(2000001, '\0')), "Soubor test_otazky.mdb je větší než 2000000 bajtů."},
    // Missing parts and foreign files.
    {"missing_table", member({kCreateCircuits, kCircuit}), "Soubor otázek nemá tabulku testy_otázky."},
    {"missing_column", member({kCreateCircuits, createQuestions(QStringLiteral("otazka TEXT"), 19), kCircuit}),
     "Tabulce testy_otázky chybí sloupec o20."},
    {"foreign_database", [](HttpServer& s, const QString& d) { s.reply(200, zipOf(d, {{"test_otazky.mdb", foreignDatabase(d)}})); },
     "Tabulce testy_okruhy chybí sloupec pro_revizaky."},
    {"empty_member", memberBytes(QByteArray()), "Soubor otázek je prázdný."},
    {"corrupt_file", memberBytes(QByteArray(4096, 'x')), "Soubor otázek není databáze SQLite."},
    {"damaged_database",
     [](HttpServer& s, const QString& d) {
         QByteArray file = questionFile(d, 50);
         file.replace(4096, 200, QByteArray(200, '\xff'));   // the second page
         s.reply(200, zipOf(d, {{"test_otazky.mdb", file}}));
     },
     "Soubor otázek je poškozen."},
    {"bad_correct_letter",
     [](HttpServer& s, const QString& d) {
         // 'd' is not one of the three answer letters a, b and c, so the correct answer is
         // refused.
         s.reply(200, zipOf(d, {{"test_otazky.mdb", questionFile(d, 2, {{"Otázka", "d", 1, false}})}}));
     },
     "Otázka č. 1 má neplatnou správnou odpověď."},
    {"circuit_out_of_range",
     [](HttpServer& s, const QString& d) {
         // With 21 circuits there is a circuit 21, and no flag column o21 exists beyond o1..o20 to
         // carry it.
         s.reply(200, zipOf(d, {{"test_otazky.mdb", questionFile(d, 21, {{"Otázka", "a", 1, false}})}}));
     },
     "Okruh 21 nelze převzít."},
    {"member_missing", [](HttpServer& s, const QString& d) { s.reply(200, zipOf(d, {{"jine.mdb", questionFile(d, 3)}})); },
     "Archiv neobsahuje soubor test_otazky.mdb."},
    {"member_outside_folder",
     [](HttpServer& s, const QString& d) { s.reply(200, zipOf(d, {{"../test_otazky.mdb", questionFile(d, 3)}})); },
     "Archiv neobsahuje soubor test_otazky.mdb."},
    {"not_an_archive", [](HttpServer& s, const QString&) { s.reply(200, "<html>Stránka nenalezena</html>"); },
     "Soubor není platný archiv ZIP."},
    // An encrypted archive is called encrypted, not no archive at all.
    {"aes_encrypted_archive",
     [](HttpServer& s, const QString& d) { s.reply(200, zipOf(d, {{"test_otazky.mdb", questionFile(d, 3)}}, Cipher::Aes256)); },
     "Archiv je zašifrovaný, soubor otázek nelze načíst."},
    {"pkware_encrypted_archive",
     [](HttpServer& s, const QString& d) {
         // The traditional PKWARE cipher must be reported like AES, as encrypted.
         s.reply(200, zipOf(d, {{"test_otazky.mdb", questionFile(d, 3)}}, Cipher::TraditionalPkware));
     },
     "Archiv je zašifrovaný, soubor otázek nelze načíst."},
    {"http_404", [](HttpServer& s, const QString& d) { s.reply(404, zipOf(d, {{"test_otazky.mdb", questionFile(d, 3)}})); },
     "Server odpověděl kódem 404."},
    {"oversized_body", [](HttpServer& s, const QString&) { s.reply(200, QByteArray(300000, 'z')); },
     "Odpověď serveru je větší než 200000 bajtů."},
    {"server_never_answers", [](HttpServer& s, const QString&) { s.silent(); }, "Server neodpověděl včas."},
};

// Every refusal says why on its second line and leaves the bank as it was.
TEST_P(ImportWindow, EveryFailureShowsTheErrorAndKeepsTheBank)
{
    // Circuits are counted once, since no case may change them.
    const int circuitsBefore = count(QStringLiteral("testy_okruhy"));
    for (const FailureCase& c : kFailures) {
        SCOPED_TRACE(c.name);
        // Each case reconfigures the same server before the import runs again, so a case sees
        // nothing of the previous one's reply.
        c.serve(*server, folder.path());
        // Only the messages shown during this case are compared, taken from this index on.
        const int before = int(dialogs->messages().size());
        // Queues the OK that closes the exclamation box the failure shows.
        dialogs->answer(dialogs::vbOK);
        w->Command1_Click();
        EXPECT_EQ(dialogs->messages().mid(before),
                  QStringList{QString::fromUtf8(frmImportTestu::kFailed) + QLatin1Char('\n') + QString::fromUtf8(c.reason)});
        if (!dialogs->asked().isEmpty()) {
            EXPECT_EQ(dialogs->asked().last().title, QStringLiteral("Import"));
            EXPECT_EQ(dialogs->asked().last().style, dialogs::vbExclamation);
        }
        EXPECT_NE(w->lblZprava()->text(), QString::fromUtf8(frmImportTestu::kDone));
        EXPECT_EQ(count(QStringLiteral("testy_otázky")), bankBefore);
        // All remaining rows must still be the seeded sample questions, not merely the same count
        // of rows.
        EXPECT_EQ(count(QStringLiteral("testy_otázky"), QStringLiteral("otazka LIKE 'Ukázková otázka:%'")), bankBefore);
        EXPECT_EQ(count(QStringLiteral("testy_okruhy")), circuitsBefore);
        // Temporary files must be gone after a refusal too, not only after success.
        EXPECT_TRUE(tmpIsEmpty());
    }
}

TEST_P(ImportWindow, ABankAtTheLimitsIsTaken)
{
    // Thirty questions is exactly the question limit. At about 600 bytes each they come to some
    // 18000 bytes, under the 20000 limit of text.
    server->reply(200, zipOf(folder.path(), {{"test_otazky.mdb", sqliteFile(folder.path(), {kCreateCircuits, createQuestions(), kCircuit,
                                                                                            questions(30, 600)})}}));
    w->Command1_Click();
    EXPECT_EQ(dialogs->messages(), QStringList());
    EXPECT_EQ(w->lblZprava()->text(), QString::fromUtf8(frmImportTestu::kDone));
    EXPECT_EQ(count(QStringLiteral("testy_otázky")), 30);
    // kCircuit is the file's only circuit, so the single circuit replaces the seeded ones.
    EXPECT_EQ(count(QStringLiteral("testy_okruhy")), 1);
}

TEST_P(ImportWindow, FileFromDiskWorksAlike)
{
    const QString archive = writeFile(QStringLiteral("otazky.zip"), goodArchive(7));
    // The option is checked and then its handler is called by the test itself, as a user's click
    // would do both.
    w->optDisketa()->setChecked(true);
    w->optDisketa_Click();
    EXPECT_TRUE(w->cmdProchazet()->isEnabled());
    // The path is queued as the answer to the open dialog that cmdProchazet shows.
    dialogs->answer(archive);
    w->cmdProchazet_Click();
    EXPECT_EQ(w->lblSoubor()->text(), archive);
    EXPECT_EQ(dialogs->asked().last().kind, QStringLiteral("open"));
    // Switching sources empties the label, the chosen file stays chosen.
    w->optInet()->setChecked(true);
    w->optInet_Click();
    EXPECT_EQ(w->lblSoubor()->text(), QString());
    w->optDisketa()->setChecked(true);
    w->optDisketa_Click();
    w->Command1_Click();
    EXPECT_EQ(w->lblZprava()->text(), QString::fromUtf8(frmImportTestu::kDone));
    EXPECT_EQ(count(QStringLiteral("testy_otázky")), 7);
    // The server saw no request, so the archive came from the disk alone.
    EXPECT_EQ(server->lastPath(), QString()) << "nothing downloaded";
}

// Opens the pipe for writing, and so releases a reader blocked on it, whenever one comes.
class PipeReleaser {
public:
    // Opening for writing with O_NONBLOCK fails while no reader has the FIFO open. So the thread
    // retries every 10 ms, and the first open that succeeds lets a blocked reader's open return.
    // Closing it at once then gives that reader end of file.
    explicit PipeReleaser(const QString& path)
        : thread_([this, name = QFile::encodeName(path)] {
              while (!stop_) {
                  const int fd = ::open(name.constData(), O_WRONLY | O_NONBLOCK);
                  if (fd >= 0)
                      ::close(fd);
                  std::this_thread::sleep_for(std::chrono::milliseconds(10));
              }
          })
    {
    }
    ~PipeReleaser()
    {
        // The flag is set before join, and the loop sees it within one 10 ms pause.
        stop_ = true;
        thread_.join();
    }

private:
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

TEST_P(ImportWindow, AFileThatIsNoRegularFileIsRefusedAtOnce)
{
    const QString pipe = folder.file(QStringLiteral("otazky.zip"));
    // A FIFO named like an archive, readable and writable by the owner only.
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    // A directory with an archive's name, the second kind of file that is not a regular file.
    const QString subfolder = folder.file(QStringLiteral("slozka.zip"));
    ASSERT_TRUE(QDir().mkpath(subfolder));
    // The release ends any read of the pipe, so that a window that copies it fails the test instead
    // of blocking with no message.
    const PipeReleaser release(pipe);
    w->optDisketa()->setChecked(true);
    w->optDisketa_Click();
    // Both paths must be refused by the same message, naming the path, with nothing copied into
    // tmp.
    for (const QString& path : {pipe, subfolder}) {
        SCOPED_TRACE(path.toStdString());
        dialogs->answer(path);
        w->cmdProchazet_Click();
        const int before = int(dialogs->messages().size());
        dialogs->answer(dialogs::vbOK);
        w->Command1_Click();
        EXPECT_EQ(dialogs->messages().mid(before), QStringList{QString::fromUtf8(frmImportTestu::kFailed) + QLatin1Char('\n')
                                                               + QStringLiteral("Soubor %1 není běžný soubor.").arg(path)});
        EXPECT_EQ(count(QStringLiteral("testy_otázky")), bankBefore);
        EXPECT_TRUE(tmpIsEmpty());
    }
}

TEST_P(ImportWindow, FileSourceWithoutAFileStops)
{
    w->optDisketa()->setChecked(true);
    w->optDisketa_Click();
    // Queues the OK for the message that no file was chosen.
    dialogs->answer(dialogs::vbOK);
    w->Command1_Click();
    EXPECT_EQ(dialogs->messages(), QStringList{QStringLiteral("Nebyl vybrán žádný soubor, import nemůže pokračovat.")});
    EXPECT_EQ(count(QStringLiteral("testy_otázky")), bankBefore);
}

INSTANTIATE_TEST_SUITE_P(Engines, ImportWindow, bothEngines(), engineTestName);

// ---- texts that show nothing

class QuestionTexts : public LibraryTest {
protected:
    // Imports a member made by the statements; the refusal's reason, empty when taken.
    std::string importMember(const QStringList& statements)
    {
        // Every call writes to the same path, replacing the previous member. Returns the
        // RuntimeError's description, or an empty string when the bank was taken.
        const QString path = folder.file(kMember);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(sqliteFile(folder.path(), statements));
        f.close();
        try {
            library::importQuestionBank(db(), path);
        } catch (const RuntimeError& e) {
            return e.description().toStdString();
        }
        return {};
    }
};

struct InvisibleText {
    const char* name;
    QString text;
};

QString sqlText(const QString& text)
{
    // Quotes the text as an SQL literal, doubling each single quote: it's becomes 'it''s'.
    return QLatin1Char('\'') + QString(text).replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
}

// Questions and answers of such characters are refused as empty ones: taken, they replace the bank
// and the test shows blank lines.
TEST_P(QuestionTexts, TextsThatShowNothingAreRefusedLikeEmptyOnes)
{
    const InvisibleText texts[] = {
        {"spaces_and_tabs", QStringLiteral(" \t  ")},
        {"hangul_filler", QString(QChar(0x3164)).repeated(3)},
        {"braille_blank", QString(QChar(0x2800)).repeated(3)},
        {"zero_width_space", QString(QChar(0x200B))},
        {"byte_order_mark", QString(QChar(0xFEFF))},
        {"word_joiner", QString(QChar(0x2060))},
        {"mongolian_vowel_separator", QString(QChar(0x180E))},
        {"soft_hyphen", QString(QChar(0x00AD))},
        {"tag_space_beyond_the_first_plane", QString::fromUcs4(U"\U000E0020\U000E0020")},
        {"all_mixed_with_blanks", QString::fromUcs4(U" \u3164\t\u2800\u200B\uFEFF\u2060\u180E\u00AD\u3000")},
    };
    // Counted once, since no case in the loop may change the bank.
    const int bankBefore = count(QStringLiteral("testy_otázky"));
    for (const InvisibleText& t : texts) {
        SCOPED_TRACE(t.name);
        // kGood comes first, so the invisible text is question 2. In the second call it is answer
        // b) of question 1.
        EXPECT_EQ(importMember({kCreateCircuits, createQuestions(), kCircuit, kGood, question(sqlText(t.text))}),
                  "Otázka č. 2 nemá text.");
        EXPECT_EQ(importMember({kCreateCircuits, createQuestions(), kCircuit, question("'O'", "'a'", sqlText(t.text))}),
                  "Otázka č. 1 nemá odpověď b).");
        EXPECT_EQ(count(QStringLiteral("testy_otázky")), bankBefore);
    }
    // One visible letter among them is a text.
    const QString oneLetter = QString::fromUcs4(U"\u3164\u200BA\u2800\U000E0020");
    // The same text fills the question and all three answers, and it must be taken.
    EXPECT_EQ(importMember({kCreateCircuits, createQuestions(), kCircuit,
                            question(sqlText(oneLetter), sqlText(oneLetter), sqlText(oneLetter), sqlText(oneLetter))}),
              "");
    // Bound values compare the stored text with the original exactly, so it was stored unchanged.
    EXPECT_EQ(count(QStringLiteral("testy_otázky"), QStringLiteral("otazka = ? AND odpoved3 = ?"), {oneLetter, oneLetter}), 1);
}

// A question text given as a blob, as broken UTF-8 or with a NUL inside is no text and is refused,
// never stored as it comes.
TEST_P(QuestionTexts, BlobsBrokenUtf8AndNulsAreNoTexts)
{
    struct StoredText {
        const char* name;
        QStringList statements;
        const char* refusal;
    };
    // The same bytes are used below as a blob and cast to text, and both forms must be refused.
    const QString brokenWithNul = QStringLiteral("X'4F74C3A100FF7A6B61'");
    // Stored, it shows in windows and reports as "A" alone.
    const QString nulInside = QStringLiteral("CAST(X'41004243' AS TEXT)");
    // Turns the correct letter into a blob after the insert, while its value stays 'a'.
    const QString correctLetter = QStringLiteral("UPDATE testy_otázky SET spravna = CAST('a' AS BLOB)");
    const StoredText cases[] = {
        {"question_blob_of_broken_utf8", {kCreateCircuits, createQuestions(), kCircuit, kGood, question(brokenWithNul)},
         "Otázka č. 2 nemá text."},
        {"question_blob_of_sound_utf8", {kCreateCircuits, createQuestions(), kCircuit, question("CAST('Otázka' AS BLOB)")},
         "Otázka č. 1 nemá text."},
        {"question_text_of_broken_utf8",
         {kCreateCircuits, createQuestions(), kCircuit, question(QStringLiteral("CAST(%1 AS TEXT)").arg(brokenWithNul))},
         "Otázka č. 1 nemá text."},
        {"answer_blob", {kCreateCircuits, createQuestions(), kCircuit, question("'O'", "'a'", "'b'", "X'63'")},
         "Otázka č. 1 nemá odpověď c)."},
        {"correct_letter_blob", {kCreateCircuits, createQuestions(), kCircuit, kGood, correctLetter},
         "Otázka č. 1 má neplatnou správnou odpověď."},
        {"question_text_holding_nul", {kCreateCircuits, createQuestions(), kCircuit, question(nulInside)},
         "Otázka č. 1 nemá text."},
        {"answer_text_holding_nul", {kCreateCircuits, createQuestions(), kCircuit, question("'O'", nulInside)},
         "Otázka č. 1 nemá odpověď a)."},
        {"circuit_description_holding_nul",
         {kCreateCircuits, createQuestions(), QStringLiteral("INSERT INTO testy_okruhy VALUES (1, %1, 1, 1)").arg(nulInside), kGood},
         "Okruh 1 nemá platný popis."},
        {"question_text_holding_nul_in_utf16",
         {QStringLiteral("PRAGMA encoding = 'UTF-16le'"), kCreateCircuits, createQuestions(), kCircuit,
          question(QStringLiteral("'A' || char(0) || 'BC'"))},
         "Otázka č. 1 nemá text."},
        {"circuit_description_blob",
         {kCreateCircuits, createQuestions(), QStringLiteral("INSERT INTO testy_okruhy VALUES (1, %1, 1, 1)").arg(brokenWithNul), kGood},
         "Okruh 1 nemá platný popis."},
    };
    const int bankBefore = count(QStringLiteral("testy_otázky"));
    for (const StoredText& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(importMember(c.statements), c.refusal);
        // Each refused case leaves the bank's row count unchanged.
        EXPECT_EQ(count(QStringLiteral("testy_otázky")), bankBefore);
    }
    // Texts are read in the file's own encoding.
    const QString text = QStringLiteral("Otázka ř");
    EXPECT_EQ(importMember({QStringLiteral("PRAGMA encoding = 'UTF-16le'"), kCreateCircuits, createQuestions(), kCircuit,
                            question(sqlText(text))}),
              "");
    EXPECT_EQ(count(QStringLiteral("testy_otázky"), QStringLiteral("otazka = ?"), {text}), 1);
}

// A text beyond the longest the program stores, or half of a UTF-16 pair, is refused in Czech as
// the restore and the transfer refuse it.
TEST_P(QuestionTexts, TextsTheProgramDoesNotStoreAreRefused)
{
    struct OutsideText {
        const char* name;
        QStringList statements;
        const char* refusal;
    };
    const QString utf16 = QStringLiteral("PRAGMA encoding = 'UTF-16le'");
    // lettersOfSqlite(1000001) is one past the 1,000,000-character limit. After kGood it is record
    // 2 of the questions, and the circuit is record 1. The 70 MB text is caught first by the
    // 16777216-byte total.
    const OutsideText cases[] = {
        {"question_lone_surrogate_in_utf16",
         {utf16, kCreateCircuits, createQuestions(), kCircuit, question(QStringLiteral("CAST(X'00D84100' AS TEXT)"))},
         "Otázka č. 1 nemá text."},
        {"answer_lone_low_surrogate_in_utf16",
         {utf16, kCreateCircuits, createQuestions(), kCircuit, question("'O'", QStringLiteral("CAST(X'410000DC' AS TEXT)"))},
         "Otázka č. 1 nemá odpověď a)."},
        {"question_beyond_the_longest_text",
         {kCreateCircuits, createQuestions(), kCircuit, kGood, question(craftedschema::lettersOfSqlite(1000001))},
         "Soubor otázek obsahuje text delší než 1\u00a0000\u00a0000 znaků (tabulka testy_otázky, záznam č. 2)."},
        {"circuit_beyond_the_longest_text",
         {kCreateCircuits, createQuestions(),
          QStringLiteral("INSERT INTO testy_okruhy VALUES (1, %1, 1, 1)").arg(craftedschema::lettersOfSqlite(1000001)), kGood},
         "Soubor otázek obsahuje text delší než 1\u00a0000\u00a0000 znaků (tabulka testy_okruhy, záznam č. 1)."},
        {"question_of_70_mb", {kCreateCircuits, createQuestions(), kCircuit, question(craftedschema::lettersOfSqlite(70000000))},
         "Texty v souboru otázek přesahují 16777216 bajtů."},
    };
    const int bankBefore = count(QStringLiteral("testy_otázky"));
    for (const OutsideText& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(importMember(c.statements), c.refusal);
        EXPECT_EQ(count(QStringLiteral("testy_otázky")), bankBefore);
    }
    // Exactly 1,000,000 characters is the longest text taken.
    EXPECT_EQ(importMember({kCreateCircuits, createQuestions(), kCircuit, question(craftedschema::lettersOfSqlite(1000000))}), "");
}

INSTANTIATE_TEST_SUITE_P(Engines, QuestionTexts, bothEngines(), engineTestName);

// ---- numbers of the question file

// A question file whose columns carry no type, so that each value keeps its storage class:
// one circuit and one question of it whose flags are 0 but o1.
struct NumberCase {
    const char* name;
    const char* o1;               // the values as SQL
    const char* refusal;          // nullptr: taken, each number stored as the integer it stands for
    const char* circuit = "1";    // testy_okruhy.id
    const char* forStaff = "0";   // testy_okruhy.pro_obsluhy
    const char* okruh = "1";      // testy_otázky.okruh
};
// Gives gtest the case's name instead of a dump of the struct's bytes.
void PrintTo(const NumberCase& c, std::ostream* os) { *os << c.name; }

const char kFlagRefused[] = "Otázka č. 1 má neplatný příznak o1.";

// Fields, in order: o1's value, the expected refusal, then the circuit's id, its pro_obsluhy and
// the question's okruh, each as SQL with its default when left out.
const NumberCase kNumberCases[] = {
    // Without the rule the blob comes in, and the restore of the program's backup refuses it.
    {"flag_blob_of_a_digit", "X'31'", kFlagRefused},
    {"flag_half", "1.5", kFlagRefused},
    {"flag_word", "'abc'", kFlagRefused},
    {"flag_text_of_a_whole_real", "'1.0'", kFlagRefused},
    {"flag_two", "2", kFlagRefused},
    {"flag_minus_one", "-1", kFlagRefused},
    {"flag_null", "NULL", kFlagRefused},
    {"flag_integer", "1", nullptr},
    {"flag_text", "'1'", nullptr},
    {"flag_text_with_sign_and_blanks", "' +1 '", nullptr},
    {"flag_whole_real", "1.0", nullptr},
    // Read digit by digit without a bound, 2^64 + 1 wraps to 1 and is taken.
    {"flag_text_wrapping_64_bits_to_one", "'18446744073709551617'", kFlagRefused},
    {"circuit_blob_of_a_digit", "1", "Okruh 1 nelze převzít.", "X'31'"},
    {"circuit_text", "1", nullptr, "'1'"},
    {"circuit_text_wrapping_64_bits_to_one", "1", "Okruh 18446744073709551617 nelze převzít.", "'18446744073709551617'"},
    {"circuit_flag_blob_of_a_digit", "1", "Okruh 1 nemá platné určení.", "1", "X'31'"},
    {"circuit_flag_whole_real", "1", nullptr, "1", "1.0"},
    {"question_circuit_blob_of_a_digit", "1", "Otázka č. 1 patří do neznámého okruhu.", "1", "0", "X'31'"},
    {"question_circuit_whole_real", "1", nullptr, "1", "0", "1.0"},
};

QStringList untypedQuestionFile(const NumberCase& c)
{
    // o1 gets the case's value and o2..o20 get 0.
    QStringList flags{QString::fromUtf8(c.o1)};
    for (int flag = 2; flag <= 20; ++flag)
        flags << QStringLiteral("0");
    // One circuit, 'Okruh', and one question in it. The fields not varied by the case keep their
    // defaults.
    return {QStringLiteral("CREATE TABLE testy_okruhy (id, popis, pro_revizaky, pro_obsluhy)"),
            QStringLiteral("INSERT INTO testy_okruhy VALUES (%1, 'Okruh', 1, %2)").arg(QString::fromUtf8(c.circuit), QString::fromUtf8(c.forStaff)),
            QStringLiteral("CREATE TABLE testy_otázky (otazka, odpoved1, odpoved2, odpoved3, spravna, okruh, obsluha, %1)")
                .arg(flagColumns("").join(QStringLiteral(", "))),
            QStringLiteral("INSERT INTO testy_otázky VALUES ('Otázka', 'první', 'druhá', 'třetí', 'a', %1, 0, %2)")
                .arg(QString::fromUtf8(c.okruh), flags.join(QStringLiteral(", ")))};
}

// "<type> <value>" of each column of the table's rows, as the engine stores them.
QString storedAs(const TestDatabase& bank, const QString& table, const QStringList& columns)
{
    // SQLite reports the storage class with typeof, and PostgreSQL the column type with pg_typeof,
    // cast to text so both can be joined.
    const QString type = bank.engine() == schema::Engine::SQLite ? QStringLiteral("typeof(%1)") : QStringLiteral("pg_typeof(%1)::text");
    QStringList items;
    for (const QString& column : columns)
        items << type.arg(column) + QStringLiteral(" || ' ' || ") + column;
    // Joins every column into one string, such as "integer 1, integer 1". This is read as a single
    // value, so the table is expected to hold one row.
    return scalarOf(bank.db(), QStringLiteral("SELECT %1 FROM %2").arg(items.join(QStringLiteral(" || ', ' || ")), table)).toString();
}

class QuestionFileNumbers : public ::testing::TestWithParam<std::tuple<schema::Engine, NumberCase>> {};

// Whatever the import takes, the program's own backup of it restores.
TEST_P(QuestionFileNumbers, AreStoredAsIntegersOrRefusedAndTheBankRestores)
{
    // Each case opens its own database, since the engine comes from the combined parameter rather
    // than a fixture.
    const auto& [engine, c] = GetParam();
    REVIZE_OPEN_TEST_DATABASE(bank, engine, true);
    TempFolder folder;
    const QString path = folder.file(kMember);
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(sqliteFile(folder.path(), untypedQuestionFile(c)));
    }
    // Counted before the import, to show a refusal changed nothing.
    const int bankBefore = scalarOf(bank.db(), QStringLiteral("SELECT count(*) FROM testy_otázky")).toInt();

    QString refusal;
    try {
        library::importQuestionBank(bank.db(), path);
    } catch (const RuntimeError& e) {
        refusal = e.description();
    }
    if (c.refusal) {
        EXPECT_EQ(refusal.toStdString(), c.refusal);
        EXPECT_EQ(scalarOf(bank.db(), QStringLiteral("SELECT count(*) FROM testy_otázky")).toInt(), bankBefore);
    } else {
        EXPECT_EQ(refusal.toStdString(), "");
        EXPECT_EQ(storedAs(bank, QStringLiteral("testy_otázky"), {QStringLiteral("o1"), QStringLiteral("okruh")}),
                  QStringLiteral("integer 1, integer 1"));
        EXPECT_EQ(storedAs(bank, QStringLiteral("testy_okruhy"), {QStringLiteral("id"), QStringLiteral("pro_obsluhy")}),
                  QStringLiteral("integer 1, integer %1").arg(int(QString::fromUtf8(c.forStaff).toDouble())));
    }

    TempFolder backups;
    try {
        // Taken or refused, the database must back up and its backup restore. restoreFailure gives
        // an empty string on success.
        backup::backupDatabase(targetOf(bank), backups.path());
    } catch (const RuntimeError& e) {
        FAIL() << e.description().toStdString();
    }
    EXPECT_EQ(restoreFailure(targetOf(bank), backups.path()).toStdString(), "");
}

INSTANTIATE_TEST_SUITE_P(Values, QuestionFileNumbers, ::testing::Combine(bothEngines(), ::testing::ValuesIn(kNumberCases)),
                         [](const ::testing::TestParamInfo<std::tuple<schema::Engine, NumberCase>>& info) {
                             // Each test is named by engine and case, such as the engine's name
                             // followed by "_flag_half".
                             return engineName(std::get<0>(info.param)) + "_" + std::get<1>(info.param).name;
                         });

}  // namespace
