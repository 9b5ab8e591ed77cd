#include "ImportFixture.h"
#include "WindowFixture.h"

#include "core/Module1.h"
#include "library/frmImportTestu.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <functional>

using namespace importfixture;

namespace {

const QString kMember = QStringLiteral("test_otazky.mdb");

class ImportWindow : public LibraryWindowTest {
protected:
    void SetUp() override
    {
        LibraryWindowTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        server = std::make_unique<HttpServer>();
        Module1().CestaINI = folder.file(QStringLiteral("Revize.ini"));
        QFile ini(Module1().CestaINI);
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write("[Import]\r\nServer=" + server->hostAndPort().toLatin1() + "\r\n");
        ini.close();
        tmp = folder.file(QStringLiteral("tmp"));
        QDir().mkpath(tmp);
        previousTmp = qgetenv("TMPDIR");
        qputenv("TMPDIR", tmp.toLocal8Bit());
        frmImportTestu::setLimits({200000, 2000000, 1500});
        main->mnuImportTestovýchOtázek_Click();
        w = frmImportTestu::instance();
        ASSERT_NE(w, nullptr);
        bankBefore = count(QStringLiteral("testy_otázky"));
    }
    void TearDown() override
    {
        qputenv("TMPDIR", previousTmp);
        frmImportTestu::setLimits({});
        server.reset();
        LibraryWindowTest::TearDown();
    }

    QByteArray goodArchive(int n = 5) { return zipOf(folder.path(), {{kMember.toUtf8(), questionFile(folder.path(), n)}}); }
    bool tmpIsEmpty() const { return QDir(tmp).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty(); }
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
    EXPECT_TRUE(w->optInet()->isChecked());
    EXPECT_FALSE(w->cmdProchazet()->isEnabled());
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Import testových otázek do databáze"));
    EXPECT_FALSE(w->parentWidget()) << "a window of its own, not a child window";
    server->reply(200, goodArchive(5));
    w->Command1_Click();
    EXPECT_EQ(dialogs->messages(), QStringList());
    EXPECT_EQ(w->lblZprava()->text(), QString::fromUtf8(frmImportTestu::kDone));
    EXPECT_EQ(server->lastPath(), QStringLiteral("/revize/test_otazky.zip"));
    EXPECT_EQ(count(QStringLiteral("testy_otázky")), 5);
    EXPECT_EQ(count(QStringLiteral("testy_otázky"), QStringLiteral("otazka LIKE 'Dovezená otázka%'")), 5);
    EXPECT_EQ(count(QStringLiteral("testy_okruhy")), 2);
    EXPECT_EQ(count(QStringLiteral("testy_otázky"), QStringLiteral("spravna = 'B'")), 2) << "letters kept as given";
    EXPECT_TRUE(tmpIsEmpty()) << "download and member go with their private folder";
    EXPECT_TRUE(errorLog().isEmpty()) << errorLog().toStdString();
}

struct FailureCase {
    const char* name;
    std::function<void(HttpServer&, const QString& folder)> serve;
};

QByteArray foreignDatabase(const QString& folder)
{
    const QString path = QDir(folder).filePath(QStringLiteral("foreign.db"));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("foreign"));
        db.setDatabaseName(path);
        db.open();
        QSqlQuery(db).exec(QStringLiteral("CREATE TABLE testy_okruhy (id INTEGER, popis TEXT)"));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("foreign"));
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

const FailureCase kFailures[] = {
    {"member_missing", [](HttpServer& s, const QString& d) { s.reply(200, zipOf(d, {{"jine.mdb", questionFile(d, 3)}})); }},
    {"member_outside_folder",
     [](HttpServer& s, const QString& d) { s.reply(200, zipOf(d, {{"../test_otazky.mdb", questionFile(d, 3)}})); }},
    {"corrupt_file",
     [](HttpServer& s, const QString& d) { s.reply(200, zipOf(d, {{"test_otazky.mdb", QByteArray(4096, 'x')}})); }},
    {"damaged_database",
     [](HttpServer& s, const QString& d) {
         QByteArray file = questionFile(d, 50);
         file.replace(4096, 200, QByteArray(200, '\xff'));   // the second page
         s.reply(200, zipOf(d, {{"test_otazky.mdb", file}}));
     }},
    {"foreign_database",
     [](HttpServer& s, const QString& d) { s.reply(200, zipOf(d, {{"test_otazky.mdb", foreignDatabase(d)}})); }},
    {"bad_correct_letter",
     [](HttpServer& s, const QString& d) {
         s.reply(200, zipOf(d, {{"test_otazky.mdb", questionFile(d, 2, {{"Otázka", "d", 1, false}})}}));
     }},
    {"circuit_out_of_range",
     [](HttpServer& s, const QString& d) {
         s.reply(200, zipOf(d, {{"test_otazky.mdb", questionFile(d, 21, {{"Otázka", "a", 1, false}})}}));
     }},
    {"not_an_archive", [](HttpServer& s, const QString&) { s.reply(200, "<html>Stránka nenalezena</html>"); }},
    {"http_404",
     [](HttpServer& s, const QString& d) { s.reply(404, zipOf(d, {{"test_otazky.mdb", questionFile(d, 3)}})); }},
    {"oversized_body", [](HttpServer& s, const QString&) { s.reply(200, QByteArray(300000, 'z')); }},
    {"server_never_answers", [](HttpServer& s, const QString&) { s.silent(); }},
};

TEST_P(ImportWindow, EveryFailureShowsTheErrorAndKeepsTheBank)
{
    for (const FailureCase& c : kFailures) {
        SCOPED_TRACE(c.name);
        c.serve(*server, folder.path());
        const int before = int(dialogs->messages().size());
        dialogs->answer(dialogs::vbOK);
        w->Command1_Click();
        EXPECT_EQ(dialogs->messages().mid(before), QStringList{QString::fromUtf8(frmImportTestu::kFailed)});
        if (!dialogs->asked().isEmpty()) {
            EXPECT_EQ(dialogs->asked().last().title, QStringLiteral("Import"));
            EXPECT_EQ(dialogs->asked().last().style, dialogs::vbExclamation);
        }
        EXPECT_NE(w->lblZprava()->text(), QString::fromUtf8(frmImportTestu::kDone));
        EXPECT_EQ(count(QStringLiteral("testy_otázky")), bankBefore);
        EXPECT_EQ(count(QStringLiteral("testy_otázky"), QStringLiteral("otazka LIKE 'Ukázková otázka:%'")), bankBefore);
        EXPECT_TRUE(tmpIsEmpty());
    }
}

TEST_P(ImportWindow, FileFromDiskWorksAlike)
{
    const QString archive = writeFile(QStringLiteral("otazky.zip"), goodArchive(7));
    w->optDisketa()->setChecked(true);
    w->optDisketa_Click();
    EXPECT_TRUE(w->cmdProchazet()->isEnabled());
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
    EXPECT_EQ(server->lastPath(), QString()) << "nothing downloaded";
}

TEST_P(ImportWindow, FileSourceWithoutAFileStops)
{
    w->optDisketa()->setChecked(true);
    w->optDisketa_Click();
    dialogs->answer(dialogs::vbOK);
    w->Command1_Click();
    EXPECT_EQ(dialogs->messages(), QStringList{QStringLiteral("Nebyl vybrán žádný soubor, import nemůže pokračovat.")});
    EXPECT_EQ(count(QStringLiteral("testy_otázky")), bankBefore);
}

INSTANTIATE_TEST_SUITE_P(Engines, ImportWindow, bothEngines(), engineTestName);

}  // namespace
