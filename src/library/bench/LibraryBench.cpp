// Times the import of a 10,000-question archive from a local HTTP server and a draw of 20
// questions from 10,000 candidates, on the embedded engine.
//   revize-bench-library
#include "library/QuestionImport.h"
#include "library/TestDraw.h"
#include "database/schema/Schema.h"
#include "platform/RuntimeError.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTextStream>

#include <zip.h>

namespace {

// Total rows written; the loop at 211 splits them evenly over 20 circuits, 500 each.
constexpr int kQuestions = 10000;

// Any failed statement ends the benchmark through the catch in main with code 1.
void exec(QSqlQuery& q, const QString& sql)
{
    if (!q.exec(sql))
        throw RuntimeError(1, q.lastError().text());
}

// A question file in our columns: 20 circuits, 10,000 questions for inspectors and staff.
void writeQuestionFile(const QString& path)
{
    {
        // A separate connection name from the "revize" database in main; the braces destroy db and
        // the queries before removeDatabase, which Qt expects to run with no live handles left.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("source"));
        db.setDatabaseName(path);
        if (!db.open())
            throw RuntimeError(1, db.lastError().text());
        QSqlQuery q(db);
        exec(q, QStringLiteral("CREATE TABLE testy_okruhy (id INTEGER PRIMARY KEY, popis TEXT, pro_revizaky INTEGER, "
                               "pro_obsluhy INTEGER)"));
        QString flags;
        // Twenty flag columns o1 to o20; each row sets exactly one to 1 and leaves the rest at
        // their default of 0.
        for (int c = 1; c <= 20; ++c)
            flags += QStringLiteral(", o%1 INTEGER NOT NULL DEFAULT 0").arg(c);
        exec(q, QStringLiteral("CREATE TABLE testy_otázky (otazka TEXT, odpoved1 TEXT, odpoved2 TEXT, odpoved3 TEXT, "
                               "spravna TEXT, okruh INTEGER, obsluha INTEGER%1)").arg(flags));
        // A single transaction around all the inserts; without it SQLite would commit each of the
        // 10,000 rows on its own.
        exec(q, QStringLiteral("BEGIN"));
        for (int c = 1; c <= 20; ++c)
            exec(q, QStringLiteral("INSERT INTO testy_okruhy VALUES (%1, 'Okruh %1', 1, 1)").arg(c));
        QSqlQuery insert(db);
        for (int c = 1; c <= 20; ++c) {
            // Prepared once per circuit because the flag column's name changes; rows c, c+20, c+40
            // and so on go to circuit c, so circuit 3 gets 3, 23, …, 9983.
            insert.prepare(QStringLiteral("INSERT INTO testy_otázky (otazka, odpoved1, odpoved2, odpoved3, spravna, okruh, "
                                          "obsluha, o%1) VALUES (?, ?, ?, ?, ?, ?, ?, 1)").arg(c));
            for (int i = c; i <= kQuestions; i += 20) {
                insert.addBindValue(QStringLiteral("Otázka číslo %1 o tlakových nádobách a jejich provozu?").arg(i));
                insert.addBindValue(QStringLiteral("První odpověď k otázce %1").arg(i));
                insert.addBindValue(QStringLiteral("Druhá odpověď k otázce %1").arg(i));
                insert.addBindValue(QStringLiteral("Třetí odpověď k otázce %1").arg(i));
                // The right answer cycles with i: i % 3 of 0, 1, 2 picks "a", "b", "c", so
                // question 3 gets "a" and question 4 gets "b".
                insert.addBindValue(QStringLiteral("abc").mid(i % 3, 1));
                insert.addBindValue(c);
                // Alternates the obsluha value by the question's parity: 0 for even, 1 for odd.
                insert.addBindValue(i % 2);
                if (!insert.exec())
                    throw RuntimeError(1, insert.lastError().text());
            }
        }
        exec(q, QStringLiteral("COMMIT"));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("source"));
}

// Packs the question file under library::kMemberName into archive.zip in folder and returns the
// archive's bytes; ZIP_TRUNCATE replaces an archive left there before.
QByteArray zipped(const QString& member, const QString& folder)
{
    const QString archive = QDir(folder).filePath(QStringLiteral("archive.zip"));
    int err = 0;
    zip_t* z = zip_open(QFile::encodeName(archive).constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    zip_source_t* src = zip_source_file(z, QFile::encodeName(member).constData(), 0, -1);
    zip_file_add(z, library::kMemberName, src, ZIP_FL_ENC_UTF_8);
    if (zip_close(z) != 0)
        throw RuntimeError(1, QStringLiteral("archive not written"));
    QFile f(archive);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

// Serves one body to every request.
void serve(QTcpServer& server, const QByteArray& body)
{
    // body is captured by value, so each handler holds its own copy for as long as the server and
    // its sockets exist.
    QObject::connect(&server, &QTcpServer::newConnection, &server, [&server, body] {
        while (QTcpSocket* socket = server.nextPendingConnection()) {
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket, body] {
                // The request is read and discarded; the reply does not depend on what was asked.
                socket->readAll();
                socket->write("HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(body.size()) +
                              "\r\nConnection: close\r\n\r\n" + body);
                socket->disconnectFromHost();
            });
        }
    });
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    try {
        QTemporaryDir work;
        const QString source = work.filePath(QStringLiteral("source.mdb"));
        writeQuestionFile(source);
        const QByteArray archive = zipped(source, work.path());
        QTcpServer server;
        // Port 0 lets the system pick a free port; serverPort() reports it when the URL is built.
        if (!server.listen(QHostAddress::LocalHost, 0))
            throw RuntimeError(1, server.errorString());
        serve(server, archive);

        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("revize"));
        db.setDatabaseName(work.filePath(QStringLiteral("revize.db")));
        if (!db.open())
            throw RuntimeError(1, db.lastError().text());
        // The import and the draw run against a freshly created schema in an empty file.
        schema::createSchema(db);

        // The first timing covers the download over HTTP, the extraction and the import together.
        QElapsedTimer timer;
        timer.start();
        {
            // Scoped so the downloaded archive and its member are removed after the time is
            // printed, which keeps the removal out of the measurement.
            QTemporaryDir download;
            const QString zip = download.filePath(QLatin1String(library::kArchiveName));
            library::download(library::downloadUrl(QStringLiteral("127.0.0.1:%1").arg(server.serverPort())), zip, {});
            const QString member = library::extractQuestions(zip, download.path(), {});
            const int n = library::importQuestionBank(db, member);
            out << "import of " << n << " questions (" << archive.size() << " bytes): " << timer.elapsed() << " ms\n";
        }
        timer.restart();
        // Asks for 20 questions for inspectors; candidates reports how many imported questions the
        // draw chose from.
        const library::DrawResult result =
            library::drawTest(db, {library::Audience::Inspectors, false, 0, 20}, library::clockSeededRandom());
        out << "draw of 20 from " << result.candidates << " candidates: " << timer.elapsed() << " ms\n";
        db.close();
    } catch (const RuntimeError& e) {
        out << "failed: " << e.description() << "\n";
        return 1;
    }
    return 0;
}
