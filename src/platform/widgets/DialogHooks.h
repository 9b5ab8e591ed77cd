#pragma once
#include <QString>
#include <QStringList>
#include <QMessageBox>
#include <functional>
#include <optional>

class QDialog;
class QPrinter;
class QWidget;

// Every modal of the programs goes through these replaceable functions, so tests can
// answer them from a script and nothing ever blocks.
namespace dialogs {

// Classic message-box results.
enum Result { vbOK = 1, vbCancel = 2, vbAbort = 3, vbRetry = 4, vbIgnore = 5, vbYes = 6, vbNo = 7 };

// Classic style numbers (sum of a button set, an icon, a default button and flags).
enum Style {
    vbOKOnly = 0, vbOKCancel = 1, vbAbortRetryIgnore = 2, vbYesNoCancel = 3, vbYesNo = 4, vbRetryCancel = 5,
    vbCritical = 16, vbQuestion = 32, vbExclamation = 48, vbInformation = 64,
    vbDefaultButton2 = 256, vbDefaultButton3 = 512, vbMsgBoxRight = 524288
};

struct StyleParts {
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QList<Result> buttons;          // in the order they are shown
    Result defaultButton = vbOK;
    Result escapeButton = vbOK;
    bool rightAligned = false;
};
StyleParts describeStyle(int style);

struct MessageRequest {
    QString prompt;
    int style = 0;
    QString title;
};

struct FileRequest {
    QWidget* owner = nullptr;
    QString title;
    QString startPath;
    QString filter;
    bool confirmOverwrite = true;   // the save dialog's own question about an existing file
};

struct InputRequest {
    QWidget* owner = nullptr;
    QString prompt;
    QString title;
    QString defaultText;
};

struct Hooks {
    std::function<int(const MessageRequest&)> message;
    std::function<QString(const FileRequest&)> openFile;   // empty text: cancelled
    std::function<QString(const FileRequest&)> saveFile;   // empty text: cancelled
    std::function<QString(const FileRequest&)> folder;     // empty text: cancelled
    std::function<bool(QPrinter*, QWidget*)> print;        // false: cancelled
    std::function<bool(QPrinter*, QWidget*)> pageSetup;    // false: cancelled
    std::function<std::optional<QString>(const InputRequest&)> input;
    std::function<int(QDialog*)> exec;                     // shows a modal form, returns its result
};

Hooks& hooks();
// The file dialogs of the default hooks, shown through execModal: Qt's own dialog, not the
// desktop's, in Czech with the program's date form.
enum class FileDialogKind { Open, Save, Folder };
Hooks defaultHooks();
void restoreDefaultHooks();

int MsgBox(const QString& prompt, int style = 0, const QString& title = QString());
QString getOpenFileName(const FileRequest& request);
QString getSaveFileName(const FileRequest& request);
QString getExistingDirectory(const FileRequest& request);
bool printDialog(QPrinter* printer, QWidget* owner = nullptr);
bool pageSetupDialog(QPrinter* printer, QWidget* owner = nullptr);
std::optional<QString> InputBox(const InputRequest& request);
int execModal(QDialog* dialog);

// Enter or Return on a focused push button of window presses it; elsewhere in the window the
// keys press nothing (its buttons are no default buttons).
void pressFocusedButtonOnEnter(QWidget* window);

}  // namespace dialogs
