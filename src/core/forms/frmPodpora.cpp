/*
 * Shows the support notes, an RTF file, in a read-only text box that fills the window less a fixed
 * margin. showSupportWindow keeps at most one window through a static QPointer, which goes null
 * once the close-deleted window is gone, so the next call builds a new one. A new window loads
 * kSupportNotesFile and becomes a child window of the area when one is given. Each show raises the
 * window, and Form_Resize runs on every resize to keep the box tied to the outer size.
 */
#include "frmPodpora.h"

#include "core/mainwindow/frmMain.h"
#include "platform/ProgramFolder.h"
#include "platform/rtf/RtfReader.h"

#include <QDir>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTextCursor>
#include <QTextEdit>
#include <QTimer>

namespace {
constexpr int kWidthMarginTwips = 70;
constexpr int kHeightMarginTwips = 390;
constexpr int kClientWidthTwips = 8685;
constexpr int kClientHeightTwips = 7095;
}  // namespace

frmPodpora::frmPodpora(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmPodpora"));
    setWindowTitle(QStringLiteral("Podpora při problémech s MSDE"));
    RichTextBox = new QTextEdit(this);
    RichTextBox->setObjectName(QStringLiteral("RichTextBox"));
    RichTextBox->setReadOnly(true);
    frmMain::setPrintableText(this, RichTextBox);
    // Sizes the box at once rather than waiting for a resize event.
    resize(sizeHint());
    Form_Resize();
}

QSize frmPodpora::sizeHint() const
{
    return {kClientWidthTwips / 15, kClientHeightTwips / 15};
}

void frmPodpora::setFileName(const QString& name)
{
    fileName_ = name;
    // A relative name is resolved against the program folder; an absolute one is used as it is.
    const QString path = QFileInfo(name).isAbsolute() ? name : QDir(programfolder::path()).filePath(name);
    QString error;
    // When the reader fails, the box shows its error text in place of the document.
    if (!rtf::readFile(path, RichTextBox->document(), &error))
        RichTextBox->setPlainText(error);
    RichTextBox->moveCursor(QTextCursor::Start);
}

void frmPodpora::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    Form_Resize();
}

// The box follows the window's outer size: the sub-window's frame when it is a child window.
void frmPodpora::Form_Resize()
{
    const auto* sub = qobject_cast<const QMdiSubWindow*>(parentWidget());
    const QSize outer = sub ? sub->size() : frameGeometry().size();
    // Margins are 70/15 = 4 by 390/15 = 26 pixels, so a 579×473 outer size gives a 575×447 box;
    // qMax keeps both at zero or more when the window is smaller.
    RichTextBox->setGeometry(0, 0, qMax(0, outer.width() - kWidthMarginTwips / 15),
                             qMax(0, outer.height() - kHeightMarginTwips / 15));
}

namespace {

void bringForward(QMdiSubWindow* sub)
{
    // A sub-window outside any area cannot be activated, so nothing is done.
    if (!sub->mdiArea())
        return;
    sub->mdiArea()->setActiveSubWindow(sub);
    sub->raise();
}

}  // namespace

frmPodpora* showSupportWindow(QMdiArea* area)
{
    // Survives between calls; the pointer clears itself when the window is deleted on close.
    static QPointer<frmPodpora> instance;
    if (!instance) {
        instance = new frmPodpora;
        instance->setAttribute(Qt::WA_DeleteOnClose);
        instance->setFileName(QLatin1String(kSupportNotesFile));
        if (area) {
            QMdiSubWindow* sub = area->addSubWindow(instance);
            // The frame is also deleted on close, so no empty child window is left behind.
            sub->setAttribute(Qt::WA_DeleteOnClose);
            sub->resize(sub->sizeHint());
        }
    }
    instance->show();
    if (auto* sub = qobject_cast<QMdiSubWindow*>(instance->parentWidget())) {
        sub->show();
        bringForward(sub);
        // Runs again now that the sub-window is shown with its final size.
        instance->Form_Resize();
        // Shown from the desktop's activation, which raises the desktop once this returns.
        QTimer::singleShot(0, sub, [sub] { bringForward(sub); });
        return instance;
    }
    // The path for a window of its own, when no area was given.
    instance->raise();
    instance->activateWindow();
    return instance;
}
