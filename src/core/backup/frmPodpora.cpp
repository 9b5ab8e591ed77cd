/*
 * A read-only rich-text window that loads a notes file and keeps its text box fitted to the
 * window's outer size, plus a function that keeps at most one live instance of it.
 * showSupportWindow builds the window on first use or after it was closed and deleted, loads the
 * notes file, and places it in an MDI area when one is given. Later calls only show, raise and
 * activate the existing window.
 */
#include "frmPodpora.h"

#include "platform/ProgramFolder.h"
#include "platform/rtf/RtfReader.h"

#include <QDir>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTextCursor>
#include <QTextEdit>

namespace {
// Both margins are divided by 15 in Form_Resize with integer division, so 70 gives 4 pixels of
// width and 390 gives 26 pixels of height.
constexpr int kWidthMarginTwips = 70;
constexpr int kHeightMarginTwips = 390;
}  // namespace

frmPodpora::frmPodpora(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmPodpora"));
    setWindowTitle(QStringLiteral("Podpora při problémech s MSDE"));
    RichTextBox = new QTextEdit(this);
    RichTextBox->setObjectName(QStringLiteral("RichTextBox"));
    RichTextBox->setReadOnly(true);
    // Integer division gives a starting size of 579 by 473 pixels.
    resize(8685 / 15, 7095 / 15);
    Form_Resize();
}

void frmPodpora::setFileName(const QString& name)
{
    fileName_ = name;
    // A relative name is resolved against the program folder, and an absolute name is used as
    // given.
    const QString path = QFileInfo(name).isAbsolute() ? name : QDir(programfolder::path()).filePath(name);
    QString error;
    // If reading fails, the error text is shown in the box in place of the notes, so the window is
    // never left blank without a reason.
    if (!rtf::readFile(path, RichTextBox->document(), &error))
        RichTextBox->setPlainText(error);
    RichTextBox->moveCursor(QTextCursor::Start);
}

void frmPodpora::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    Form_Resize();
}

void frmPodpora::Form_Resize()
{
    const QSize outer = frameGeometry().size();
    // qMax keeps the size at zero or above when the frame is smaller than the margins.
    RichTextBox->setGeometry(0, 0, qMax(0, outer.width() - kWidthMarginTwips / 15),
                             qMax(0, outer.height() - kHeightMarginTwips / 15));
}

frmPodpora* showSupportWindow(QMdiArea* area)
{
    // The QPointer turns null once WA_DeleteOnClose deletes the window, so the next call builds a
    // new one.
    static QPointer<frmPodpora> instance;
    if (!instance) {
        instance = new frmPodpora;
        instance->setAttribute(Qt::WA_DeleteOnClose);
        instance->setFileName(QLatin1String(kSupportNotesFile));
        if (area) {
            QMdiSubWindow* sub = area->addSubWindow(instance);
            sub->setAttribute(Qt::WA_DeleteOnClose);
        }
    }
    // Inside an MDI area the parent is the subwindow frame, which must be shown too, or the
    // content would stay hidden.
    if (area && instance->parentWidget())
        instance->parentWidget()->show();
    instance->show();
    instance->raise();
    instance->activateWindow();
    return instance;
}
