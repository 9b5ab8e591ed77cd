/*
 * Shows a local page from the program folder in a text browser window that follows links. Each
 * constructor registers itself in the portal() slot, a QPointer that clears when the close-deleted
 * window goes away, and loaded() reads that slot. showPortal reuses the loaded window, showing and
 * raising it. Otherwise it builds one, sized to 90 % of the desktop and centred, as a child of
 * main's MDI area when main is given. resizeEvent then keeps the browser inside fixed twip margins
 * of the outer size.
 */
#include "frmPreswik.h"

#include "core/mainwindow/frmMain.h"
#include "platform/ProgramFolder.h"
#include "platform/Twips.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTextBrowser>
#include <QUrl>

namespace {

QPointer<frmPreswik>& portal()
{
    // A function-local static gives the constructor and loaded() one shared slot.
    static QPointer<frmPreswik> loaded;
    return loaded;
}

// The window's outer size: its child-window frame when it has one.
QSize outerSize(const QWidget* form)
{
    const auto* sub = qobject_cast<const QMdiSubWindow*>(form->parentWidget());
    return sub ? sub->size() : form->size();
}

}  // namespace

const char* const frmPreswik::kPortalAddress = "http://www.preswik.cz/";

frmPreswik::frmPreswik(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmPreswik"));
    setWindowTitle(QString::fromUtf8(kPortalAddress));
    setAttribute(Qt::WA_DeleteOnClose);
    brwPreswik_ = new QTextBrowser(this);
    brwPreswik_->setObjectName(QStringLiteral("brwPreswik"));
    brwPreswik_->setOpenLinks(true);
    // Every new instance replaces whatever was registered before it.
    portal() = this;
}

frmPreswik::~frmPreswik() = default;

frmPreswik* frmPreswik::loaded() { return portal(); }

void frmPreswik::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const QSize outer = outerSize(this);
    // The browser leaves 200 by 360 twips of the outer size free.
    brwPreswik_->resize(outer.width() - twips::toPixels(200), outer.height() - twips::toPixels(360));
}

void showPortal(frmMain* main, QWidget* desktop)
{
    if (frmPreswik* form = frmPreswik::loaded()) {
        if (main)
            main->showChild(form, false);
        else
            form->show();
        form->raise();
        return;
    }
    auto* form = new frmPreswik;
    QWidget* window = form;
    if (main)
        window = main->mdiArea()->addSubWindow(form);
    // Uses the desktop's parent size when it has a parent, else its own size, else the design size
    // of 11850 by 7005 twips.
    const QSize desk = desktop ? (desktop->parentWidget() ? desktop->parentWidget()->size() : desktop->size())
                               : QSize(twips::toPixels(11850), twips::toPixels(7005));
    // For example, a 1000×700 desktop gives a 900×630 window placed at (50, 35).
    const int width = int(desk.width() * 0.9);
    const int height = int(desk.height() * 0.9);
    window->setGeometry((desk.width() - width) / 2, (desk.height() - height) / 2, width, height);
    // Sets the browser size before the page loads; later resizes recompute it in resizeEvent.
    form->brwPreswik()->resize(width - twips::toPixels(200), height - twips::toPixels(500));
    form->brwPreswik()->setSource(
        QUrl::fromLocalFile(programfolder::file(QStringLiteral("preswik/default.htm"))));
    window->show();
    if (main)
        main->mdiArea()->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(window));
}
