#pragma once
#include <QDialog>

class HeldCloses;
class QLabel;
class QLineEdit;
class QPushButton;

// Backup and restore of the database revize into and from revize.dat in a chosen folder.
class frmZaloha : public QDialog {
    Q_OBJECT
public:
    enum class Variant { MainProgram, SetupTool };   // they differ only in the folder label

    explicit frmZaloha(Variant variant = Variant::MainProgram, QWidget* parent = nullptr);

    // PostgreSQL: the program's own connection, which does not block a restore.
    void setOwnConnectionName(const QString& name) { ownConnection_ = name; }

    void Form_Load();
    void Command4_Click();
    void cmdBackup_Click();
    void cmdRestore_Click();
    void Command3_Click();

    QLabel* Label1 = nullptr;
    QLineEdit* txtArchiv = nullptr;
    QPushButton* Command4 = nullptr;
    QLabel* lblZprava = nullptr;
    QPushButton* cmdRestore = nullptr;
    QPushButton* cmdBackup = nullptr;
    QPushButton* Command3 = nullptr;

signals:
    void restored();   // once the rows were replaced, after the user has read the message

private:
    QString folder() const;
    void setProgress(const QString& text);
    // The progress text wraps; a long one (a path) takes the room above its place, up to the
    // folder box, and what it needs beyond the room the form makes below it, the buttons moved down.
    void fitProgress();
    // A window closed during the action closes after it; the progress text says so meanwhile.
    HeldCloses closesHeldDuringAction();
    QString ownConnection_;
    QString progress_;         // without the note of a held close
    bool closeHeld_ = false;   // a window was closed during the current action
};

// Shows frmZaloha modally over owner (the main window, or the set-up tool's menu).
// ownConnectionName: the program's open connection, "" when it holds none.
void showBackupWindow(QWidget* owner, frmZaloha::Variant variant = frmZaloha::Variant::MainProgram,
                      const QString& ownConnectionName = QStringLiteral("revize"));
