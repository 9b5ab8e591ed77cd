#pragma once
#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QTcpServer>

// What the import tests serve: question files, archives holding them, and a tiny HTTP server
// on 127.0.0.1 inside the test process.
namespace importfixture {

struct QuestionRow {
    QString otazka;
    QString spravna;
    int okruh;
    bool obsluha;
};

// An SQLite question file with circuits 1..circuits and the given questions (flag o<okruh> set).
QByteArray questionFile(const QString& folder, int circuits, const QList<QuestionRow>& questions);
// n questions "Dovezená otázka i" in circuits 1 and 2, answers cycling a, B, c.
QByteArray questionFile(const QString& folder, int n);

// An SQLite file made by the statements, run in order.
QByteArray sqliteFile(const QString& folder, const QStringList& statements);

// A ZIP archive of the members (name, bytes).
QByteArray zipOf(const QString& folder, const QList<QPair<QByteArray, QByteArray>>& members);

// Answers every request with one fixed reply, or never answers when silent.
class HttpServer : public QObject {
public:
    HttpServer();
    QString hostAndPort() const;   // "127.0.0.1:port"
    void reply(int status, QByteArray body);
    void silent();
    QString lastPath() const { return lastPath_; }

private:
    void serve();
    QTcpServer server_;
    int status_ = 200;
    QByteArray body_;
    bool silent_ = false;
    QString lastPath_;
};

}  // namespace importfixture
