#include "QuestionImport.h"

#include "core/Common.h"
#include "database/engine/SqlFailure.h"
#include "platform/RuntimeError.h"
#include "platform/ZipExtract.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSaveFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTimer>
#include <QUuid>

namespace library {

namespace {

const QString kSource = QStringLiteral("frmImportTestu.Command1_Click()");
const QString kDefaultServer = QStringLiteral("preswik.cz");
constexpr int kCircuits = 20;

[[noreturn]] void fail(int number, const QString& text)
{
    throw RuntimeError(number, text, kSource);
}

QStringList questionColumns()
{
    QStringList columns{QStringLiteral("otazka"),  QStringLiteral("odpoved1"), QStringLiteral("odpoved2"),
                        QStringLiteral("odpoved3"), QStringLiteral("spravna"),  QStringLiteral("okruh"),
                        QStringLiteral("obsluha")};
    for (int c = 1; c <= kCircuits; ++c)
        columns << QStringLiteral("o%1").arg(c);
    return columns;
}

const QStringList kCircuitColumns{QStringLiteral("id"), QStringLiteral("popis"), QStringLiteral("pro_revizaky"),
                                  QStringLiteral("pro_obsluhy")};

QString placeholders(int count)
{
    QStringList marks;
    for (int i = 0; i < count; ++i)
        marks << QStringLiteral("?");
    return marks.join(QStringLiteral(", "));
}

// The rows of the question file, read and checked before the bank is touched.
struct QuestionFile {
    QList<QVariantList> circuits;
    QList<QVariantList> questions;
};

void requireColumns(const QSqlDatabase& file, const QString& table, const QStringList& columns)
{
    const QSqlRecord record = file.record(table);
    if (record.isEmpty())
        fail(importerrors::badQuestions, QStringLiteral("Soubor otázek nemá tabulku %1.").arg(table));
    for (const QString& c : columns)
        if (!record.contains(c))
            fail(importerrors::badQuestions, QStringLiteral("Tabulce %1 chybí sloupec %2.").arg(table, c));
}

QList<QVariantList> readRows(QSqlDatabase& file, const QString& table, const QStringList& columns)
{
    QSqlQuery q(file);
    if (!q.exec(QStringLiteral("SELECT %1 FROM %2").arg(columns.join(QStringLiteral(", ")), table)))
        fail(importerrors::badQuestions, q.lastError().text());
    QList<QVariantList> rows;
    while (q.next()) {
        QVariantList row;
        for (int i = 0; i < columns.size(); ++i)
            row << q.value(i);
        rows << row;
    }
    if (q.lastError().isValid())
        fail(importerrors::badQuestions, q.lastError().text());
    return rows;
}

bool isWhole(const QVariant& v, qint64 low, qint64 high)
{
    bool ok = false;
    const qint64 n = v.toLongLong(&ok);
    return !v.isNull() && ok && QString::number(n) == v.toString().trimmed() && n >= low && n <= high;
}

void checkRows(const QuestionFile& f)
{
    QSet<qint64> ids;
    for (const QVariantList& c : f.circuits) {
        if (!isWhole(c.at(0), 1, kCircuits) || ids.contains(c.at(0).toLongLong()))
            fail(importerrors::badQuestions, QStringLiteral("Okruh %1 nelze převzít.").arg(c.at(0).toString()));
        ids.insert(c.at(0).toLongLong());
        if (!isWhole(c.at(2), 0, 1) || !isWhole(c.at(3), 0, 1))
            fail(importerrors::badQuestions, QStringLiteral("Okruh %1 nemá platné určení.").arg(c.at(0).toString()));
    }
    static const QStringList letters{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")};
    for (const QVariantList& q : f.questions) {
        if (q.at(4).isNull() || !letters.contains(q.at(4).toString().toLower()))
            fail(importerrors::badQuestions, QStringLiteral("Otázka má neplatnou správnou odpověď."));
        if (!q.at(5).isNull() && (!isWhole(q.at(5), 1, kCircuits) || !ids.contains(q.at(5).toLongLong())))
            fail(importerrors::badQuestions, QStringLiteral("Otázka patří do neznámého okruhu."));
        for (int i = 6; i < q.size(); ++i)
            if (!isWhole(q.at(i), 0, 1))
                fail(importerrors::badQuestions, QStringLiteral("Otázka má neplatný příznak."));
    }
}

QuestionFile readQuestionFile(const QString& path)
{
    if (!QFileInfo(path).isFile())
        fail(importerrors::badQuestions, QStringLiteral("Soubor otázek chybí."));
    const QString connection = QStringLiteral("revize_import_") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    QuestionFile result;
    {
        QSqlDatabase file = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        file.setDatabaseName(path);
        file.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        try {
            if (!file.open())
                fail(importerrors::badQuestions, file.lastError().text());
            QSqlQuery check(file);
            if (!check.exec(QStringLiteral("PRAGMA integrity_check")) || !check.next()
                || check.value(0).toString() != QLatin1String("ok"))
                fail(importerrors::badQuestions, QStringLiteral("Soubor otázek je poškozen."));
            check.finish();
            requireColumns(file, QStringLiteral("testy_okruhy"), kCircuitColumns);
            requireColumns(file, QStringLiteral("testy_otázky"), questionColumns());
            result.circuits = readRows(file, QStringLiteral("testy_okruhy"), kCircuitColumns);
            result.questions = readRows(file, QStringLiteral("testy_otázky"), questionColumns());
            checkRows(result);
        } catch (...) {
            file.close();
            file = QSqlDatabase();
            QSqlDatabase::removeDatabase(connection);
            throw;
        }
        file.close();
    }
    QSqlDatabase::removeDatabase(connection);
    return result;
}

void run(QSqlDatabase& db, QSqlQuery& q)
{
    if (!q.exec())
        throw dbengine::SqlFailure(q.lastError(), db, kSource);
}

void insertRows(QSqlDatabase& db, const QString& table, const QStringList& columns, const QList<QVariantList>& rows)
{
    QSqlQuery q(db);
    if (!q.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                       .arg(table, columns.join(QStringLiteral(", ")), placeholders(int(columns.size())))))
        throw dbengine::SqlFailure(q.lastError(), db, kSource);
    for (const QVariantList& row : rows) {
        for (int i = 0; i < row.size(); ++i)
            q.bindValue(i, row.at(i));
        run(db, q);
    }
}

void replaceBank(QSqlDatabase& db, const QuestionFile& f)
{
    if (!db.transaction())
        throw dbengine::SqlFailure(db.lastError(), db, kSource);
    try {
        for (const char* table : {"testy_otázky", "testy_okruhy"}) {   // children first
            QSqlQuery q(db);
            if (!q.prepare(QStringLiteral("DELETE FROM %1").arg(QString::fromUtf8(table))))
                throw dbengine::SqlFailure(q.lastError(), db, kSource);
            run(db, q);
        }
        insertRows(db, QStringLiteral("testy_okruhy"), kCircuitColumns, f.circuits);
        insertRows(db, QStringLiteral("testy_otázky"), questionColumns(), f.questions);
        if (!db.commit())
            throw dbengine::SqlFailure(db.lastError(), db, kSource);
    } catch (...) {
        db.rollback();
        throw;
    }
}

}  // namespace

QUrl downloadUrl(const QString& server)
{
    return QUrl(QStringLiteral("http://") + server.trimmed() + QLatin1String(kDownloadPath), QUrl::StrictMode);
}

QString importServer()
{
    return Cti_INI(QStringLiteral("Import"), QStringLiteral("Server"), kDefaultServer);
}

void download(const QUrl& url, const QString& target, const ImportLimits& limits)
{
    if (!url.isValid() || url.scheme() != QLatin1String("http") || url.host().isEmpty())
        fail(importerrors::download, QStringLiteral("Adresa %1 není platná.").arg(url.toString()));
    QNetworkAccessManager manager;
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setTransferTimeout(limits.timeoutMs);
    QNetworkReply* reply = manager.get(request);
    QByteArray body;
    bool tooLarge = false;
    QEventLoop loop;
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, reply, &QNetworkReply::abort);
    QObject::connect(reply, &QNetworkReply::readyRead, &loop, [&] {
        if (reply->isOpen())
            body += reply->readAll();
        if (body.size() > limits.maxDownloadBytes) {
            tooLarge = true;
            reply->abort();
        }
    });
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    deadline.start(limits.timeoutMs);
    if (!reply->isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    const bool timedOut = !deadline.isActive();
    if (reply->isOpen())
        body += reply->readAll();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QString error = reply->errorString();
    const QNetworkReply::NetworkError code = reply->error();
    reply->deleteLater();
    if (tooLarge || body.size() > limits.maxDownloadBytes)
        fail(importerrors::download, QStringLiteral("Odpověď serveru je větší než %1 bajtů.").arg(limits.maxDownloadBytes));
    if (timedOut)
        fail(importerrors::download, QStringLiteral("Server neodpověděl včas."));
    if (code != QNetworkReply::NoError || status != 200)
        fail(importerrors::download, QStringLiteral("Stažení selhalo (%1): %2").arg(status).arg(error));
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly) || out.write(body) != body.size() || !out.commit())
        fail(importerrors::download, out.errorString());
}

QString extractQuestions(const QString& archive, const QString& folder, const ImportLimits& limits)
{
    const int code = zipx::extractMember(archive, QLatin1String(kMemberName), folder, {}, limits.maxMemberBytes);
    if (code != zipx::Ok)
        fail(importerrors::extraction, QStringLiteral("Rozbalení skončilo kódem %1.").arg(code));
    return QDir(folder).filePath(QLatin1String(kMemberName));
}

int importQuestionBank(QSqlDatabase db, const QString& questionFile)
{
    const QuestionFile f = readQuestionFile(questionFile);
    replaceBank(db, f);
    return int(f.questions.size());
}

}  // namespace library
