/*
 * Checks how the catalogue's data environment (DE1, DataEnvironment) behaves on lost, closed,
 * never-opened and refused connections, constraint violations, lock timeouts, wrong argument
 * counts, grid binding, text round-trips and error logging, for each engine the CatalogueTest
 * fixture is parameterised with. raisedNumber runs a call and returns the error number it raises,
 * and can also fill in the error text. The fixture's endCalls counts how often the program-end
 * hook fired. Embedded-file tests build their SQLite files on separately named Qt connections and
 * remove those names before DataEnvironment opens the path. The last test runs the default program
 * end in a death test.
 */
#include "support/RaisedError.h"
#include "CatalogueFixture.h"

#include "core/ErrorLog.h"
#include "core/Module1.h"
#include "database/engine/SqlFailure.h"
#include "database/procedures/Registry.h"
#include "platform/widgets/DataGrid.h"
#include "platform/widgets/DialogHooks.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>

using namespace catalogue;

namespace {

// The first run proves the connection worked before loseConnection. After that, two different
// commands both raise connectionLost, yet endCalls stays at 1, so the end hook fires only on the
// first failure.
TEST_P(CatalogueTest, LostConnectionEndsTheProgramOnce)
{
    // The added operator gives sqlProvozovatele a row, so the run before the loss returns a
    // recordset.
    addOperator(QStringLiteral("Před výpadkem"));
    ASSERT_NE(DE1().run(QStringLiteral("sqlProvozovatele")), nullptr);
    loseConnection();
    EXPECT_EQ(raisedNumber([] { DE1().run(QStringLiteral("sqlProvozovatele")); }), errors::connectionLost);
    EXPECT_EQ(endCalls, 1);
    EXPECT_EQ(raisedNumber([] { DE1().run(QStringLiteral("Revize_hromadna")); }), errors::connectionLost);
    EXPECT_EQ(endCalls, 1) << "the program ends once, not once per failing command";
}

// An integrity violation reaches the caller as dbengine's number and is not treated as a lost
// connection: no end call, the connection stays open, and a later insert and query still work.
TEST_P(CatalogueTest, ConstraintViolationReachesTheCallerAndTheConnectionStays)
{
    // A vessel for a centre that does not exist breaks the foreign key.
    const int number = raisedNumber([] { DE1().run(QStringLiteral("sqlTNS_specifikace_add_new"), {987654}); });
    EXPECT_EQ(number, dbengine::errors::integrityViolation);
    EXPECT_EQ(endCalls, 0);
    EXPECT_TRUE(DE1().isOpen());
    addOperator(QStringLiteral("Po chybě"));
    // The count is 1 because the failed vessel insert left nothing behind and only the operator
    // added after the error exists.
    EXPECT_EQ(DE1().run(QStringLiteral("sqlProvozovatele"))->RecordCount(), 1);
}

// Closing on purpose is an ordinary error: the run raises connectionClosed, its text names the
// command, and the end hook is not called.
TEST_P(CatalogueTest, ClosedConnectionGivesAnOrdinaryError)
{
    DE1().close();
    QString text;
    EXPECT_EQ(raisedNumber([] { DE1().run(QStringLiteral("sqlProvozovatele")); }, &text), errors::connectionClosed);
    EXPECT_TRUE(text.contains(QLatin1String("sqlProvozovatele")));
    EXPECT_EQ(endCalls, 0);
}

// Uses a local counter as the end hook instead of the fixture's, and restores the default hook at
// the end.
TEST(NeverOpenedCatalogue, GivesAnOrdinaryErrorAndNoEnd)
{
    int ends = 0;
    setProgramEndHook([&] { ++ends; });
    DataEnvironment neverOpened;
    EXPECT_EQ(raisedNumber([&] { neverOpened.run(QStringLiteral("sqlFirma")); }), errors::connectionClosed);
    // Eleven Null values, the same count the text round-trip passes to updVelunlog, so the refusal
    // comes from the closed connection and not from the argument count.
    EXPECT_EQ(raisedNumber([&] { neverOpened.run(QStringLiteral("updVelunlog"), QVariantList(11)); }),
              errors::connectionClosed);
    // A failed run leaves no recordset registered under the command's name.
    EXPECT_EQ(neverOpened.recordset(QStringLiteral("sqlFirma")), nullptr);
    EXPECT_EQ(ends, 0);
    restoreDefaultProgramEndHook();
}

// The path holds a space, Czech letters and '#', and "(Local)" as the server selects the embedded
// file.
TEST(EmbeddedFile, OpensFromAFolderWithBlanksAndCzechLetters)
{
    TempFolder folder;
    ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("Data revizí")));
    const QString path = folder.file(QStringLiteral("Data revizí/revize ř#1.db"));
    {
        // The inner scope destroys this QSqlDatabase copy before removeDatabase, which Qt needs to
        // drop the connection without a still-in-use warning.
        QSqlDatabase create = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("create"));
        create.setDatabaseName(path);
        ASSERT_TRUE(create.open());
        schema::createSchema(create);
        create.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("create"));
    DataEnvironment local;
    local.open({QStringLiteral("(Local)"), QString(), QString(), path});
    EXPECT_TRUE(local.isOpen());
    // The freshly created schema gives sqlFirma exactly one row.
    EXPECT_EQ(local.run(QStringLiteral("sqlFirma"))->RecordCount(), 1);
    QSqlQuery fk(local.connection());
    // A value of 1 shows that foreign keys are enforced on the connection DataEnvironment opened.
    ASSERT_TRUE(fk.exec(QStringLiteral("PRAGMA foreign_keys")) && fk.next());
    EXPECT_EQ(fk.value(0).toInt(), 1);
    local.reset();
    local.close();
}

// The password is empty on both engines. PostgreSQL must carry connect_timeout=4 in its options,
// and the embedded engine must have foreign keys switched on.
TEST_P(CatalogueTest, ConnectionCarriesNoPasswordAndAShortTimeOut)
{
    const QSqlDatabase live = DE1().connection();
    EXPECT_TRUE(live.password().isEmpty());
    if (engine() == schema::Engine::PostgreSQL) {
        EXPECT_TRUE(live.connectOptions().contains(QLatin1String("connect_timeout=4")));
    } else {
        QSqlQuery fk(live);
        ASSERT_TRUE(fk.exec(QStringLiteral("PRAGMA foreign_keys")) && fk.next());
        EXPECT_EQ(fk.value(0).toInt(), 1);
    }
}

// Without it a command blocked by another session's lock waits for ever on the server.
TEST_P(CatalogueTest, CommandsTimeOutAfterThirtySeconds)
{
    // PostgreSQL reports statement_timeout as "30s", while SQLite's busy_timeout is in
    // milliseconds, so 30000 is the same thirty seconds.
    QSqlQuery q(DE1().connection());
    if (engine() == schema::Engine::PostgreSQL) {
        ASSERT_TRUE(q.exec(QStringLiteral("SHOW statement_timeout")) && q.next());
        EXPECT_EQ(q.value(0).toString(), QStringLiteral("30s"));
    } else {
        ASSERT_TRUE(q.exec(QStringLiteral("PRAGMA busy_timeout")) && q.next());
        EXPECT_EQ(q.value(0).toInt(), 30000);
    }
}

// Another session (db()) holds an ACCESS EXCLUSIVE lock on provozovatel inside an open
// transaction. The blocked run must raise statementFailed, not connectionLost, and must not end
// the program.
TEST_P(CatalogueTest, ACommandBlockedByAnotherSessionFailsAfterTheTimeOutAndTheProgramGoesOn)
{
    if (engine() != schema::Engine::PostgreSQL)
        GTEST_SKIP() << "the embedded file's readers are never blocked";
    addOperator(QStringLiteral("Zamčený"));
    QSqlQuery shortened(DE1().connection());
    // Shortens the timeout for DE1's session only, so the test waits 300 ms instead of thirty
    // seconds.
    ASSERT_TRUE(shortened.exec(QStringLiteral("SET statement_timeout = '300ms'")));
    QSqlQuery other(db());
    ASSERT_TRUE(other.exec(QStringLiteral("BEGIN")));
    ASSERT_TRUE(other.exec(QStringLiteral("LOCK TABLE provozovatel IN ACCESS EXCLUSIVE MODE")));

    EXPECT_EQ(raisedNumber([] { DE1().run(QStringLiteral("sqlProvozovatele")); }), dbengine::errors::statementFailed);
    EXPECT_EQ(endCalls, 0);
    EXPECT_TRUE(DE1().isOpen());

    // ROLLBACK releases the lock, and the same command then reads the operator's row.
    ASSERT_TRUE(other.exec(QStringLiteral("ROLLBACK")));
    EXPECT_EQ(DE1().run(QStringLiteral("sqlProvozovatele"))->RecordCount(), 1);
}

TEST(ServerConnection, RefusedServerIsAFailedOpen)
{
    // After a refused open, env is not open and its named Qt connection has been removed, so no
    // half-open connection is left.
    DataEnvironment env;
    // Nothing listens on port 1, so the server refuses at once.
    EXPECT_THROW(env.open({QStringLiteral("127.0.0.1:1"), QStringLiteral("revize"), QString(), QString()}), RuntimeError);
    EXPECT_FALSE(env.isOpen());
    EXPECT_FALSE(QSqlDatabase::contains(DataEnvironment::connectionName()));
}

// Takes the first procedure in commandTable that is not a shape and whose runs entry has no
// registered body, and skips the test if every procedure has one.
TEST_P(CatalogueTest, CommandWithoutBodyRaisesAnErrorNamingIt)
{
    const CommandDecl* missing = nullptr;
    for (const CommandDecl& c : commandTable())
        if (c.kind == CommandKind::Procedure && !c.isShape() && !procedures::isRegistered(c.runs)) {
            missing = &c;
            break;
        }
    if (!missing)
        GTEST_SKIP() << "every procedure has its body";
    // One Null per declared parameter, so the refusal can only come from the missing body and not
    // from a wrong argument count.
    QVariantList args;
    for (int i = 0; i < missing->parameters.size(); ++i)
        args << QVariant();
    QString text;
    EXPECT_EQ(raisedNumber([&] { DE1().run(missing->name, args); }, &text), errors::notWritten);
    EXPECT_TRUE(text.contains(missing->name)) << text.toStdString();
    EXPECT_EQ(DE1().recordset(missing->name), nullptr) << "nothing pretends to succeed";
}

// sqlProvozovatele runs without arguments everywhere else in this file, so a single extra value
// must raise wrongArguments.
TEST_P(CatalogueTest, TooManyArgumentsAreRefused)
{
    EXPECT_EQ(raisedNumber([] { DE1().run(QStringLiteral("sqlProvozovatele"), {1}); }), errors::wrongArguments);
}

// A call with too few arguments is refused, not run with Null for the rest to give no rows.
TEST_P(CatalogueTest, TooFewArgumentsAreRefused)
{
    // Each of the four commands is called with no arguments and must raise wrongArguments with a
    // text naming it. The final run with the centre id proves the same command works once it gets
    // its argument.
    const qint32 centre = addCentre(addOperator(QStringLiteral("Teplárna")), QStringLiteral("Sever"));
    for (const char* name : {"sqlStredisko_vyber_id", "sqlCenik", "spObsluhy_protokol_update", "updVelunlog"}) {
        QString text;
        EXPECT_EQ(raisedNumber([&] { DE1().run(QString::fromLatin1(name)); }, &text), errors::wrongArguments) << name;
        EXPECT_TRUE(text.contains(QString::fromLatin1(name))) << text.toStdString();
    }
    EXPECT_EQ(DE1().run(QStringLiteral("sqlStredisko_vyber_id"), {centre})->RecordCount(), 1);
    EXPECT_EQ(endCalls, 0);
}

// The data member is given in lower case while the recordset is looked up as sqlProvozovatele, so
// the name lookup ignores case. Binding the closed command opens it, and the grid shares the
// recordset DE1 holds.
TEST_P(CatalogueTest, BindingAClosedCommandOpensIt)
{
    addOperator(QStringLiteral("Vázaný"));
    data::DataGrid grid;
    grid.setSource(&DE1());
    grid.setDataMember(QStringLiteral("sqlprovozovatele"));
    ASSERT_NE(DE1().recordset(QStringLiteral("sqlProvozovatele")), nullptr);
    EXPECT_TRUE(Je_zaznam(QStringLiteral("sqlProvozovatele")));
    EXPECT_EQ(grid.recordset(), DE1().recordset(QStringLiteral("sqlProvozovatele")));
}

// A binding is no call with too few arguments: a command that never ran opens with Null parameters,
// one that ran opens again with its last arguments.
TEST_P(CatalogueTest, BindingAParameterisedCommandUsesNullOrItsLastArguments)
{
    // The first binding opens a command that never ran with one Null parameter, which gives zero
    // rows and records that Null as the last arguments.
    const qint32 op = addOperator(QStringLiteral("Vázaný"));
    addCentre(op, QStringLiteral("Sever"));
    data::DataGrid grid;
    grid.setSource(&DE1());
    grid.setDataMember(QStringLiteral("sqlStredisko_vyber"));
    ASSERT_NE(grid.recordset(), nullptr);
    EXPECT_EQ(grid.recordset()->RecordCount(), 0);
    EXPECT_EQ(DE1().lastArguments(QStringLiteral("sqlStredisko_vyber")), QVariantList(1));

    DE1().run(QStringLiteral("sqlStredisko_vyber"), {op});
    Zavri_recordset(QStringLiteral("sqlStredisko_vyber"));
    // Setting an empty member and then the name again makes the grid bind anew after the recordset
    // was closed. It then reopens with op, the last argument, and finds the one centre.
    grid.setDataMember(QString());
    grid.setDataMember(QStringLiteral("sqlStredisko_vyber"));
    EXPECT_EQ(grid.recordset()->RecordCount(), 1);
    EXPECT_EQ(endCalls, 0);
}

// 70000 lies above both the signed (32767) and unsigned (65535) 16-bit ranges. The centre id 70001
// must come back unchanged through the parameter and through the field.
TEST_P(CatalogueTest, IdsAbove16BitsPassThrough)
{
    const qint32 big = 70000;
    add(QStringLiteral("provozovatel"), {{"id", big}, {"nazev", QStringLiteral("Velké id")}});
    add(QStringLiteral("strediska"), {{"id", big + 1}, {"id_provozovatele", big}, {"nazev", QStringLiteral("Středisko")}});
    const auto rs = DE1().run(QStringLiteral("sqlStredisko_vyber"), {big});
    ASSERT_EQ(rs->RecordCount(), 1);
    EXPECT_EQ(rs->field(QStringLiteral("id")).toInt(), big + 1);
}

// Texts that would break a statement pasted together from values.
struct TextCase {
    const char* name;
    const char* text;
};

// The texts hold an apostrophe, a quote-closing DROP, doubled quotes, backslashes, Czech letters,
// and the placeholder characters ? and :param. The name field labels each case in SCOPED_TRACE.
const TextCase kTexts[] = {
    {"apostrophe", "O'Brien's kotel"},
    {"drop", "x'; DROP TABLE revize; --"},
    {"double_quotes", "\"uvozovky\" a ''dvojité''"},
    {"backslash", "C:\\Data\\revize.mdf \\' konec"},
    {"czech", "Příliš žluťoučký kůň úpěl ďábelské ódy"},
    {"question_mark", "Co? A ještě ? a :param"},
};

// For each text, updVelunlog gets ten values suffixed 0 to 9 plus a timestamp. The count query
// checks that suffixes 6 and 9 landed in nazev_chyby and fronta, which also checks the argument
// order.
TEST_P(CatalogueTest, TextsAreStoredAndReadBackByteForByte)
{
    const qint32 op = addOperator(QStringLiteral("Provozovatel"));
    const qint32 centre = addCentre(op, QStringLiteral("Původní"));
    for (const TextCase& t : kTexts) {
        SCOPED_TRACE(t.name);
        const QString text = QString::fromUtf8(t.text);
        QVariantList row;
        for (int i = 0; i < 10; ++i)
            row << text + QString::number(i);
        row << QDateTime(QDate(2026, 3, 15), QTime(10, 0));
        DE1().run(QStringLiteral("updVelunlog"), row);
        EXPECT_EQ(valueOf(QStringLiteral("SELECT count(*) FROM velunlog WHERE nazev_chyby = ? AND fronta = ?"),
                          {text + QStringLiteral("6"), text + QStringLiteral("9")}).toInt(), 1);

        // Each read runs on a freshly opened recordset. The name is written through setField and
        // Update and compared as raw UTF-8 bytes in strediska, then read back through the command.
        Zavri_recordset(QStringLiteral("sqlStredisko_vyber"));
        auto rs = DE1().run(QStringLiteral("sqlStredisko_vyber"), {op});
        rs->setField(QStringLiteral("nazev"), text);
        rs->Update();
        EXPECT_EQ(valueOf(QStringLiteral("SELECT nazev FROM strediska WHERE id = ?"), {centre}).toString().toUtf8(),
                  QByteArray(t.text));
        Zavri_recordset(QStringLiteral("sqlStredisko_vyber"));
        EXPECT_EQ(DE1().run(QStringLiteral("sqlStredisko_vyber"), {op})->field(QStringLiteral("nazev")).toString(), text);
    }
    // revize still exists and is empty, so the DROP text was stored as a value and never run as a
    // statement.
    EXPECT_EQ(valueOf(QStringLiteral("SELECT count(*) FROM revize")).toInt(), 0);
}

// Zapis_chyby, with the catalogue sink installed, must write exactly one velunlog row. That row
// holds the company id, the full description of well over fifty characters, the whole
// 100-character identity, the error number as text and the fixture's time. The log file is written
// as well.
TEST_P(CatalogueTest, ErrorLogRowLandsInVelunlogWhole)
{
    Module1().CestaLog = folder.file(QStringLiteral("velunlog.txt"));
    Module1().ico_firmy = QStringLiteral("12345678");
    installCatalogueLogSink();
    const QString description = QStringLiteral("Chyba při ukládání: „žluťoučký kůň“ – příliš dlouhý popis, který se nevejde do padesáti znaků");
    QString identity = QStringLiteral("frmRevizeTNS_form_edit.Uložit_Click(Index As Integer, Řádek As Long) ");
    // Pads the identity to exactly 100 characters, so the check at 281 shows nothing is cut off.
    while (identity.size() < 100)
        identity += QLatin1Char('x');
    ASSERT_EQ(identity.size(), 100);
    Err().Raise(RuntimeError(-2147217900, description, QStringLiteral("test")));
    Zapis_chyby(identity);

    QSqlQuery q(db());
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT ico, nazev_chyby, objekt_chyba, cislo_chyby, datum_chyby FROM velunlog")));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), QStringLiteral("12345678"));
    EXPECT_EQ(q.value(1).toString(), description);
    EXPECT_EQ(q.value(2).toString(), identity);
    EXPECT_EQ(q.value(3).toString(), QStringLiteral("-2147217900"));
    const QVariant when = q.value(4);
    // One driver returns datum_chyby as text in this format and the other as a date-time, so both
    // forms are turned into a QDateTime before comparing.
    const QDateTime stored = when.typeId() == QMetaType::QString
        ? QDateTime::fromString(when.toString(), QStringLiteral("yyyy-MM-dd HH:mm:ss"))
        : when.toDateTime();
    EXPECT_EQ(stored, QDateTime(QDate(2026, 3, 15), QTime(10, 0)));
    EXPECT_FALSE(q.next());
    EXPECT_TRUE(QFile::exists(Module1().CestaLog));
}

// With DE1 closed, the logger still writes the description into its text file and does not end the
// program.
TEST_P(CatalogueTest, LoggerWithoutConnectionStillWritesItsFile)
{
    DE1().close();
    Module1().CestaLog = folder.file(QStringLiteral("velunlog.txt"));
    installCatalogueLogSink();
    Err().Raise(RuntimeError(5, QStringLiteral("Nouzový režim"), QStringLiteral("test")));
    Zapis_chyby(QStringLiteral("frmPlocha.Command1_Click(Index As Integer)"));
    QFile log(Module1().CestaLog);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(log.readAll()).contains(QStringLiteral("Nouzový režim")));
    EXPECT_EQ(endCalls, 0);
}

// The embedded engine refuses files that are not our database, and never creates one.
struct BadFileCase {
    const char* name;
    const char* content;   // nullptr: no file at all
    bool sqliteWithoutSchema;
};

// Lets gtest print a case by its name in failure messages.
void PrintTo(const BadFileCase& c, std::ostream* os) { *os << c.name; }

class EmbeddedFileRefused : public ::testing::TestWithParam<BadFileCase> {
protected:
    // DE1 is shared, so it is closed after every case, whatever the open attempts left behind.
    void TearDown() override { DE1().close(); }
};

// Builds the bad file for the case: an SQLite file with a foreign table, raw bytes, or nothing at
// all.
TEST_P(EmbeddedFileRefused, OpenFailsAndCreatesNothing)
{
    TempFolder folder;
    const QString path = folder.file(QStringLiteral("revize.db"));
    const BadFileCase& c = GetParam();
    if (c.sqliteWithoutSchema) {
        {
            QSqlDatabase foreign = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("foreign"));
            foreign.setDatabaseName(path);
            ASSERT_TRUE(foreign.open());
            ASSERT_TRUE(QSqlQuery(foreign).exec(QStringLiteral("CREATE TABLE cizi (a INTEGER)")));
            foreign.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("foreign"));
    } else if (c.content) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.content);
    }
    // Records the file's bytes before the open attempts. This stays empty when the file is
    // missing.
    const QByteArray before = QFile::exists(path) ? [&] { QFile f(path); f.open(QIODevice::ReadOnly); return f.readAll(); }() : QByteArray();

    // "(local)", "(LOCAL)" and an empty server all select the embedded file, and each must throw
    // and leave DE1 closed.
    for (const char* server : {"(local)", "(LOCAL)", ""}) {
        SCOPED_TRACE(server);
        EXPECT_THROW(DE1().open({QString::fromUtf8(server), QString(), QString(), path}), RuntimeError);
        EXPECT_FALSE(DE1().isOpen());
    }
    // The file exists afterwards only if the case made one, so a missing file is never created.
    EXPECT_EQ(QFile::exists(path), c.content != nullptr || c.sqliteWithoutSchema);
    if (QFile::exists(path)) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), before) << "the file is left as it was";
    }
    // The folder holds no other file, such as a journal or a newly created database.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QFile::exists(path) ? QStringList{QStringLiteral("revize.db")} : QStringList{});
}

// empty_file passes "" rather than nullptr, so a zero-byte file is written, while missing writes
// nothing.
const BadFileCase kBadFiles[] = {
    {"missing", nullptr, false},
    {"text_file", "this is no database\n", false},
    {"empty_file", "", false},
    {"sqlite_without_our_schema", nullptr, true},
};

INSTANTIATE_TEST_SUITE_P(Catalogue, EmbeddedFileRefused, ::testing::ValuesIn(kBadFiles),
                         [](const ::testing::TestParamInfo<BadFileCase>& info) { return std::string(info.param.name); });

// The threadsafe style runs the death test in a fresh process. The message hook prints title,
// style and prompt to stderr and answers OK, and defaultProgramEnd must then exit with
// EXIT_FAILURE and print text matching the pattern.
TEST(DefaultProgramEnd, ShowsTheMessageAndExits)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            dialogs::hooks().message = [](const dialogs::MessageRequest& r) {
                std::fprintf(stderr, "%s;%d;%s\n", r.title.toUtf8().constData(), r.style, r.prompt.toUtf8().constData());
                return int(dialogs::vbOK);
            };
            defaultProgramEnd();
        },
        ::testing::ExitedWithCode(EXIT_FAILURE), "Chyba komunikace;524304;Do");
    // The lost-connection message ends with a CRLF and its closing line.
    EXPECT_TRUE(lostConnectionMessage().endsWith(QStringLiteral("\r\nAplikace bude ukončena")));
}

}  // namespace
