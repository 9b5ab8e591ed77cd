#pragma once
#include <QSqlDatabase>
#include <QString>

#include <functional>

// The connections inside a transaction that every later statement, procedure call and row
// write on them joins instead of beginning one of their own; whoever began it alone ends it.
namespace dbengine {

bool inJoinedTransaction(const QSqlDatabase& db);

// One transaction on db, begun by begin unless db is inside a joined transaction already, which
// it then joins. The one it began is joined by what runs on db until it ends: by commit(), or
// rolled back when the scope ends without. after runs once that transaction has ended, however it
// ended, and also when begin raised. A joined scope ends nothing: the outer one commits or rolls
// back. Failures of the transaction itself raise SqlFailure in the name of source.
class JoinedTransaction {
public:
    JoinedTransaction(QSqlDatabase db, QString source, const std::function<void(QSqlDatabase&)>& begin,
                      std::function<void()> after = {});
    ~JoinedTransaction();
    JoinedTransaction(const JoinedTransaction&) = delete;
    JoinedTransaction& operator=(const JoinedTransaction&) = delete;

    // Commits the transaction it began (rolled back when the commit fails); nothing when it joined.
    void commit();

private:
    void leave() noexcept;

    QSqlDatabase db_;
    QString source_;
    std::function<void()> after_;
    bool open_ = false;
};

}  // namespace dbengine
