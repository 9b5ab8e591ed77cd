#pragma once
#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QStringList>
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

enum class Cipher { None, Aes256, TraditionalPkware };

// Statements of crafted question files.
// The flag columns o1..o20, each followed by type.
QStringList flagColumns(const char* type);
extern const QString kCreateCircuits;
extern const QString kCircuit;   // circuit 1
// The questions' table with the column otazka as given and the first flags of o1..o20.
QString createQuestions(const QString& otazka = QStringLiteral("otazka TEXT"), int flags = 20);
// A question of circuit 1 with the given texts, as SQL literals.
QString question(const QString& otazka, const QString& a = QStringLiteral("'první'"),
                 const QString& b = QStringLiteral("'druhá'"), const QString& c = QStringLiteral("'třetí'"));

// A ZIP archive of the members (name, bytes), each encrypted with the password "heslo" unless
// the cipher is None.
QByteArray zipOf(const QString& folder, const QList<QPair<QByteArray, QByteArray>>& members, Cipher cipher = Cipher::None);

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
