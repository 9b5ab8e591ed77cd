/*
 * Routes every modal dialog of the program through one table of replaceable functions, which
 * hooks() builds from defaultHooks on first use. The public wrappers such as MsgBox or
 * getOpenFileName only call the matching hook, so replacing an entry redirects every caller, and
 * restoreDefaultHooks puts the stock set back. The stock message hook splits a classic style
 * number into buttons, icon, default and escape button through describeStyle, then maps the
 * clicked Qt button back to a classic result. The stock file hooks build Qt's non-native file
 * dialog and run it through execModal, so the exec hook governs them too.
 */
#include "DialogHooks.h"

#include "platform/CzechFormat.h"

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QIdentityProxyModel>
#include <QKeyEvent>
#include <QInputDialog>
#include <QLabel>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPushButton>
#include <memory>

namespace dialogs {

namespace {

// The file list's date column in the program's Czech form; Qt writes it in the machine's locale.
class CzechDateColumn : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex& index, int role) const override
    {
        constexpr int kDateColumn = 3;
        // Only the display text of that one column is replaced; every other column and role comes
        // from the file model unchanged.
        if (role == Qt::DisplayRole && index.column() == kDateColumn)
            if (const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel()))
                return czech::formatDateTime(files->lastModified(mapToSource(index)));
        return QIdentityProxyModel::data(index, role);
    }
};

// The selected path, or empty text when the user cancelled.
QString runFileDialog(QFileDialog* dialog)
{
    // The dialog is deleted on every return path, cancel included; its selection is read while it
    // still lives.
    std::unique_ptr<QFileDialog> owned(dialog);
    // Running through execModal rather than exec lets a replaced exec hook answer file dialogs as
    // well; any result other than Accepted counts as cancel.
    if (execModal(dialog) != QDialog::Accepted || dialog->selectedFiles().isEmpty())
        return {};
    return dialog->selectedFiles().constFirst();
}

// Qt's own file dialog of that kind for the request; the caller owns it.
QFileDialog* makeFileDialog(const FileRequest& r, FileDialogKind kind)
{
    // A folder dialog is built with no name filter, whatever filter the request carries.
    auto* dialog = new QFileDialog(r.owner, r.title, r.startPath, kind == FileDialogKind::Folder ? QString() : r.filter);
    // The desktop's own dialog would speak the machine's language.
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    // The proxy is parented to the dialog, so it is deleted with it.
    dialog->setProxyModel(new CzechDateColumn(dialog));
    switch (kind) {
    case FileDialogKind::Open: dialog->setFileMode(QFileDialog::ExistingFile); break;
    case FileDialogKind::Save:
        dialog->setAcceptMode(QFileDialog::AcceptSave);
        // The option is the inverse of the request's flag: confirmOverwrite true leaves Qt's
        // overwrite question switched on.
        dialog->setOption(QFileDialog::DontConfirmOverwrite, !r.confirmOverwrite);
        break;
    case FileDialogKind::Folder:
        dialog->setFileMode(QFileDialog::Directory);
        dialog->setOption(QFileDialog::ShowDirsOnly);
        break;
    }
    return dialog;
}

QMessageBox::StandardButton toStandard(Result r)
{
    switch (r) {
    case vbOK: return QMessageBox::Ok;
    case vbCancel: return QMessageBox::Cancel;
    case vbAbort: return QMessageBox::Abort;
    case vbRetry: return QMessageBox::Retry;
    case vbIgnore: return QMessageBox::Ignore;
    case vbYes: return QMessageBox::Yes;
    case vbNo: return QMessageBox::No;
    }
    // Reached only by a value outside the listed results, which then shows as Ok.
    return QMessageBox::Ok;
}

Result fromStandard(int button)
{
    switch (button) {
    case QMessageBox::Cancel: return vbCancel;
    case QMessageBox::Abort: return vbAbort;
    case QMessageBox::Retry: return vbRetry;
    case QMessageBox::Ignore: return vbIgnore;
    case QMessageBox::Yes: return vbYes;
    case QMessageBox::No: return vbNo;
    // Ok itself and any button with no classic counterpart, NoButton included, come back as vbOK.
    default: return vbOK;
    }
}

int showMessageBox(const MessageRequest& r)
{
    const StyleParts parts = describeStyle(r.style);
    // An empty title falls back to the application's name.
    QMessageBox box(parts.icon, r.title.isEmpty() ? QApplication::applicationName() : r.title, r.prompt,
                    QMessageBox::NoButton, QApplication::activeWindow());
    for (Result b : parts.buttons)
        box.addButton(toStandard(b));
    box.setDefaultButton(toStandard(parts.defaultButton));
    // Each button set built by describeStyle contains its escape button, so this lookup finds a
    // button that was added above.
    box.setEscapeButton(box.button(toStandard(parts.escapeButton)));
    if (parts.rightAligned) {
        // The message text sits in Qt's internal label of this name; if the lookup finds nothing,
        // the alignment is simply left as it is.
        if (auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label")))
            label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
    box.exec();
    QAbstractButton* clicked = box.clickedButton();
    // A box closed without any clicked button returns the escape button's result, the same answer
    // Escape would give.
    return clicked ? fromStandard(box.standardButton(clicked)) : parts.escapeButton;
}

}  // namespace

StyleParts describeStyle(int style)
{
    StyleParts p;
    // The low three bits choose the button set; vbOKOnly and the unused values 6 and 7 all fall to
    // the single OK button.
    switch (style & 0x7) {
    case vbOKCancel: p.buttons = {vbOK, vbCancel}; p.escapeButton = vbCancel; break;
    case vbAbortRetryIgnore: p.buttons = {vbAbort, vbRetry, vbIgnore}; p.escapeButton = vbAbort; break;
    case vbYesNoCancel: p.buttons = {vbYes, vbNo, vbCancel}; p.escapeButton = vbCancel; break;
    case vbYesNo: p.buttons = {vbYes, vbNo}; p.escapeButton = vbNo; break;
    case vbRetryCancel: p.buttons = {vbRetry, vbCancel}; p.escapeButton = vbCancel; break;
    default: p.buttons = {vbOK}; p.escapeButton = vbOK; break;
    }
    // The next bits choose the icon; a value matching none of the four listed shows no icon.
    switch (style & 0x70) {
    case vbCritical: p.icon = QMessageBox::Critical; break;
    case vbQuestion: p.icon = QMessageBox::Question; break;
    case vbExclamation: p.icon = QMessageBox::Warning; break;
    case vbInformation: p.icon = QMessageBox::Information; break;
    default: p.icon = QMessageBox::NoIcon; break;
    }
    int index = 0;
    // When both default-button flags are set, the second button wins.
    if (style & vbDefaultButton2)
        index = 1;
    else if (style & vbDefaultButton3)
        index = 2;
    // The index is clamped to the last button: vbOKOnly plus vbDefaultButton3 (512) asks for index
    // 2, which clamps to 0, so OK stays the default.
    p.defaultButton = p.buttons.at(qMin(index, int(p.buttons.size()) - 1));
    p.rightAligned = (style & vbMsgBoxRight) != 0;
    return p;
}

Hooks defaultHooks()
{
    Hooks h;
    h.message = showMessageBox;
    h.openFile = [](const FileRequest& r) { return runFileDialog(makeFileDialog(r, FileDialogKind::Open)); };
    h.saveFile = [](const FileRequest& r) { return runFileDialog(makeFileDialog(r, FileDialogKind::Save)); };
    h.folder = [](const FileRequest& r) { return runFileDialog(makeFileDialog(r, FileDialogKind::Folder)); };
    h.print = [](QPrinter* printer, QWidget* owner) {
        QPrintDialog dialog(printer, owner);
        return dialog.exec() == QDialog::Accepted;
    };
    h.pageSetup = [](QPrinter* printer, QWidget* owner) {
        QPageSetupDialog dialog(printer, owner);
        return dialog.exec() == QDialog::Accepted;
    };
    h.input = [](const InputRequest& r) -> std::optional<QString> {
        bool ok = false;
        const QString text = QInputDialog::getText(r.owner, r.title, r.prompt, QLineEdit::Normal, r.defaultText, &ok);
        if (!ok)
            return std::nullopt;
        return text;
    };
    // A replaced exec hook can return a result without ever showing the dialog.
    h.exec = [](QDialog* dialog) { return dialog->exec(); };
    return h;
}

Hooks& hooks()
{
    // Built once, on the first call; changes made through the returned reference last for the rest
    // of the program.
    static Hooks installed = defaultHooks();
    return installed;
}

// Replaces every entry at once, including any that a caller installed separately.
void restoreDefaultHooks() { hooks() = defaultHooks(); }

int MsgBox(const QString& prompt, int style, const QString& title)
{
    return hooks().message(MessageRequest{prompt, style, title});
}

QString getOpenFileName(const FileRequest& request) { return hooks().openFile(request); }
QString getSaveFileName(const FileRequest& request) { return hooks().saveFile(request); }
QString getExistingDirectory(const FileRequest& request) { return hooks().folder(request); }
bool printDialog(QPrinter* printer, QWidget* owner) { return hooks().print(printer, owner); }
bool pageSetupDialog(QPrinter* printer, QWidget* owner) { return hooks().pageSetup(printer, owner); }
std::optional<QString> InputBox(const InputRequest& request) { return hooks().input(request); }
int execModal(QDialog* dialog) { return hooks().exec(dialog); }

namespace {

// A button that is no default button lets Enter through to its window; here it presses it.
class FocusedButtonOnEnter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Only Return and Enter key presses are acted on; every other event passes through
        // untouched.
        if (event->type() != QEvent::KeyPress)
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
            return false;
        auto* button = qobject_cast<QPushButton*>(QApplication::focusWidget());
        auto* window = qobject_cast<QWidget*>(watched);
        // The focused widget must be an enabled push button inside this window; otherwise the key
        // goes on to the window as usual.
        if (!button || !window || !window->isAncestorOf(button) || !button->isEnabled())
            return false;
        button->click();
        // Returning true consumes the key, so the window does not also handle it.
        return true;
    }
};

}  // namespace

void pressFocusedButtonOnEnter(QWidget* window)
{
    // The filter is parented to the window and is deleted with it.
    window->installEventFilter(new FocusedButtonOnEnter(window));
}

}  // namespace dialogs
