/*
 * Builds inputs for import tests: SQLite files with circuit and question tables, zip archives with
 * optional encryption, and a local HTTP server that returns a canned reply. Files are created in
 * the caller's folder under UUID names, read back as bytes and then removed, so only the bytes
 * outlive each helper. HttpServer is set up with reply or silent. It answers every connection on
 * its local port with whatever status and body are set once a request's header has arrived.
 */
#include "ImportFixture.h"

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTcpSocket>
#include <QUuid>
#include <functional>
#include <gtest/gtest.h>
#include <zip.h>

namespace importfixture {

namespace {

QByteArray readAll(const QString& path)
{
    QFile f(path);
    // A file that cannot be opened gives empty bytes rather than an error.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void exec(QSqlQuery& q, const QString& sql, const QVariantList& values = {})
{
    // Values bind in order to the ? placeholders. A failure is recorded as a test failure, and
    // execution carries on.
    EXPECT_TRUE(q.prepare(sql)) << q.lastError().text().toStdString();
    for (const QVariant& v : values)
        q.addBindValue(v);
    EXPECT_TRUE(q.exec()) << q.lastError().text().toStdString();
}

// The bytes of an SQLite file that fill made in the folder; the file itself is removed.
QByteArray sqliteFileMadeBy(const QString& folder, const std::function<void(QSqlQuery&)>& fill)
{
    // The UUID names both the connection and the file, so calls never clash on a connection name
    // or a path.
    const QString name = QUuid::createUuid().toString(QUuid::WithoutBraces);
    const QString path = QDir(folder).filePath(name + QStringLiteral(".mdb"));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        EXPECT_TRUE(db.open());
        QSqlQuery q(db);
        fill(q);
        q.finish();
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    const QByteArray bytes = readAll(path);
    QFile::remove(path);
    return bytes;
}

}  // namespace

// Produces o1..o20, each followed by the given column type.
QStringList flagColumns(const char* type)
{
    QStringList columns;
    for (int c = 1; c <= 20; ++c)
        columns << QStringLiteral("o%1 %2").arg(c).arg(QLatin1String(type));
    return columns;
}

const QString kCreateCircuits =
    QStringLiteral("CREATE TABLE testy_okruhy (id INTEGER PRIMARY KEY, popis TEXT, pro_revizaky INTEGER, pro_obsluhy INTEGER)");
const QString kCircuit = QStringLiteral("INSERT INTO testy_okruhy VALUES (1, 'Okruh', 1, 1)");

QString createQuestions(const QString& otazka, int flags)
{
    // otazka is a whole column definition. Only the first `flags` of the twenty flag columns are
    // added; for example, 3 adds o1, o2 and o3.
    return QStringLiteral("CREATE TABLE testy_otázky (%1, odpoved1 TEXT, odpoved2 TEXT, odpoved3 TEXT, spravna TEXT, "
                          "okruh INTEGER, obsluha INTEGER NOT NULL DEFAULT 0, %2)")
        .arg(otazka, flagColumns("INTEGER NOT NULL DEFAULT 0").mid(0, flags).join(QStringLiteral(", ")));
}

QString question(const QString& otazka, const QString& a, const QString& b, const QString& c)
{
    // The arguments are pasted in as SQL text, so they must already be quoted literals. The
    // question goes into circuit 1 with flag o1 and answer a.
    return QStringLiteral("INSERT INTO testy_otázky (otazka, odpoved1, odpoved2, odpoved3, spravna, okruh, o1) "
                          "VALUES (%1, %2, %3, %4, 'a', 1, 1)")
        .arg(otazka, a, b, c);
}

QByteArray questionFile(const QString& folder, int circuits, const QList<QuestionRow>& questions)
{
    return sqliteFileMadeBy(folder, [&](QSqlQuery& q) {
        exec(q, QStringLiteral("CREATE TABLE testy_okruhy (id INTEGER PRIMARY KEY, popis TEXT, pro_revizaky INTEGER, "
                               "pro_obsluhy INTEGER)"));
        QString columns;
        for (int c = 1; c <= 20; ++c)
            columns += QStringLiteral(", o%1 INTEGER NOT NULL DEFAULT 0").arg(c);
        exec(q, QStringLiteral("CREATE TABLE testy_otázky (otazka TEXT, odpoved1 TEXT, odpoved2 TEXT, odpoved3 TEXT, "
                               "spravna TEXT, okruh INTEGER, obsluha INTEGER NOT NULL DEFAULT 0%1)").arg(columns));
        // BEGIN and COMMIT make all the inserts a single transaction.
        exec(q, QStringLiteral("BEGIN"));
        // Circuit c is marked for operators when c is odd (c % 2), so circuits 1 and 2 get 1 and
        // 0.
        for (int c = 1; c <= circuits; ++c)
            exec(q, QStringLiteral("INSERT INTO testy_okruhy VALUES (?, ?, 1, ?)"),
                 {c, QStringLiteral("Dovezený okruh %1").arg(c), c % 2});
        // Each question sets the flag column named after its circuit, o<okruh>, to 1.
        for (const QuestionRow& r : questions)
            exec(q, QStringLiteral("INSERT INTO testy_otázky (otazka, odpoved1, odpoved2, odpoved3, spravna, okruh, obsluha, o%1) "
                                   "VALUES (?, 'první', 'druhá', 'třetí', ?, ?, ?, 1)").arg(r.okruh),
                 {r.otazka, r.spravna, r.okruh, r.obsluha ? 1 : 0});
        exec(q, QStringLiteral("COMMIT"));
    });
}

QByteArray sqliteFile(const QString& folder, const QStringList& statements)
{
    return sqliteFileMadeBy(folder, [&](QSqlQuery& q) {
        for (const QString& sql : statements)
            EXPECT_TRUE(q.exec(sql)) << sql.toStdString() << ": " << q.lastError().text().toStdString();
    });
}

QByteArray questionFile(const QString& folder, int n)
{
    static const char* const letters[] = {"a", "B", "c"};
    QList<QuestionRow> rows;
    // Traced: question 1 gets answer "B", circuit 2 and no operator flag. Question 2 gets "c",
    // circuit 1 and the operator flag. Question 3 gets "a" and circuit 2.
    for (int i = 1; i <= n; ++i)
        rows << QuestionRow{QStringLiteral("Dovezená otázka %1").arg(i), QString::fromLatin1(letters[i % 3]), 1 + i % 2,
                            i % 2 == 0};
    return questionFile(folder, 2, rows);
}

QByteArray zipOf(const QString& folder, const QList<QPair<QByteArray, QByteArray>>& members, Cipher cipher)
{
    // Picks the libzip encryption method; with none, members are stored unencrypted.
    const zip_uint16_t method = cipher == Cipher::Aes256              ? ZIP_EM_AES_256
                                : cipher == Cipher::TraditionalPkware ? ZIP_EM_TRAD_PKWARE
                                                                      : ZIP_EM_NONE;
    const QString path = QDir(folder).filePath(QUuid::createUuid().toString(QUuid::WithoutBraces) + QStringLiteral(".zip"));
    int err = 0;
    zip_t* z = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    EXPECT_NE(z, nullptr);
    for (const auto& m : members) {
        // The source reads the caller's bytes in place and, with freep 0, does not free them. The
        // members therefore have to stay alive until zip_close writes the archive.
        zip_source_t* src = zip_source_buffer(z, m.second.constData(), zip_uint64_t(m.second.size()), 0);
        const zip_int64_t index = zip_file_add(z, m.first.constData(), src, ZIP_FL_ENC_UTF_8);
        EXPECT_GE(index, 0);
        if (method != ZIP_EM_NONE) {
            // Every member is encrypted with the same fixed password.
            EXPECT_EQ(zip_file_set_encryption(z, zip_uint64_t(index), method, "heslo"), 0);
        }
    }
    EXPECT_EQ(zip_close(z), 0);
    const QByteArray bytes = readAll(path);
    QFile::remove(path);
    return bytes;
}

HttpServer::HttpServer()
{
    // Port 0 lets the system pick a free port, which hostAndPort then reports.
    EXPECT_TRUE(server_.listen(QHostAddress::LocalHost, 0));
    QObject::connect(&server_, &QTcpServer::newConnection, this, [this] { serve(); });
}

QString HttpServer::hostAndPort() const
{
    return QStringLiteral("127.0.0.1:%1").arg(server_.serverPort());
}

void HttpServer::reply(int status, QByteArray body)
{
    status_ = status;
    body_ = std::move(body);
    // Setting a reply also ends silent mode.
    silent_ = false;
}

// In silent mode requests are still read but never answered.
void HttpServer::silent() { silent_ = true; }

void HttpServer::serve()
{
    while (QTcpSocket* socket = server_.nextPendingConnection()) {
        // Parenting ties each socket's lifetime to the server object.
        socket->setParent(this);
        // The buffer is shared by the handler's copies, so partial reads accumulate across
        // readyRead signals.
        auto request = std::make_shared<QByteArray>();
        QObject::connect(socket, &QTcpSocket::readyRead, this, [this, socket, request] {
            *request += socket->readAll();
            // Waits for the blank line that ends the header; any body is not read.
            if (!request->contains("\r\n\r\n") || silent_)
                return;
            // The path is the second space-separated token of the request line, for example
            // "/a.zip" from "GET /a.zip HTTP/1.1".
            lastPath_ = QString::fromLatin1(request->split(' ').value(1));
            // Status and body are read at answer time, so a reply set after the connection opened
            // still applies. The body is always labelled as zip, and the connection is then
            // closed.
            QByteArray head = "HTTP/1.1 " + QByteArray::number(status_) + " X\r\nContent-Type: application/zip\r\n"
                              "Content-Length: " + QByteArray::number(body_.size()) + "\r\nConnection: close\r\n\r\n";
            socket->write(head + body_);
            socket->disconnectFromHost();
        });
    }
}

}  // namespace importfixture
