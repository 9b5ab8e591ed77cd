/*
 * Views a database document as rich text in one read-only box that stays at fixed twip
 * coordinates. A single viewer lives in a static QPointer, which clears when the close-deleted
 * window goes away. load() creates the viewer only when none exists. showDocument runs inside
 * runHandled: it shows the viewer with a placeholder, runs the sqlTexty query for the id, and
 * replaces the placeholder with the row's text. A null text raises error 94.
 */
#include "frmTexty.h"

#include "core/ErrorLog.h"
#include "core/catalogue/Catalogue.h"
#include "core/mainwindow/frmMain.h"
#include "platform/RuntimeError.h"
#include "platform/Twips.h"
#include "platform/rtf/RtfReader.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTextEdit>

namespace {

QPointer<frmTexty>& viewer()
{
    static QPointer<frmTexty> loaded;
    return loaded;
}

// Rich text as the box takes it: RTF when it is RTF, else the text itself.
void setRichText(QTextEdit* box, const QString& text)
{
    // rtf::read returns false for text that is not RTF, and then the text goes in as plain text.
    if (!rtf::read(text.toUtf8(), box->document()))
        box->setPlainText(text);
}

const QString kTexty = QStringLiteral("sqlTexty");

}  // namespace

frmTexty::frmTexty(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmTexty"));
    setWindowTitle(QStringLiteral("Dokumenty"));
    setAttribute(Qt::WA_DeleteOnClose);
    rtbText_ = new QTextEdit(this);
    rtbText_->setObjectName(QStringLiteral("rtbText"));
    rtbText_->setReadOnly(true);
    // The geometry is set only here, so the box keeps this place when the window resizes.
    rtbText_->setGeometry(twips::toPixels(150), twips::toPixels(300), twips::toPixels(13365), twips::toPixels(9240));
    frmMain::setPrintableText(this, rtbText_);
}

frmTexty::~frmTexty() = default;

frmTexty* frmTexty::loaded() { return viewer(); }

frmTexty* frmTexty::load(frmMain* main)
{
    // A viewer is created only when none is loaded; closing deletes it and clears the slot.
    if (!viewer()) {
        viewer() = new frmTexty;
        if (main)
            main->mdiArea()->addSubWindow(viewer());
    }
    return viewer();
}

void showDocument(frmMain* main, int id, const QString& caption, const QString& identity)
{
    runHandled(identity, [&] {
        frmTexty* form = frmTexty::load(main);
        if (!caption.isEmpty())
            form->setWindowTitle(caption);
        if (main) {
            main->showChild(form, true);
        } else {
            form->show();
            form->setWindowState(Qt::WindowMaximized);
        }
        // The placeholder replaces any earlier document while the query runs.
        setRichText(form->rtbText(), QString::fromUtf8(frmTexty::kPlaceholder));
        Zavri_recordset(kTexty);
        const auto rs = DE1().run(kTexty, {id});
        // With no row the placeholder stays; with a row, its text field must be non-null.
        if (Je_zaznam(kTexty)) {
            const QVariant text = rs->field(QStringLiteral("text"));
            // The throw happens inside the lambda, so runHandled receives it under identity.
            if (text.isNull())
                throw RuntimeError(94, QStringLiteral("Invalid use of Null"), identity);
            setRichText(form->rtbText(), text.toString());
        }
        Zavri_recordset(kTexty);
    });
}
