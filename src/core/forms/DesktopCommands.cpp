/*
 * Registers the main window's menu handlers for the desktop and its small windows. The start-page
 * item brings the desktop forward, the converter item toggles its unit converter, and the About
 * item shows the About box. Each kDocuments entry opens its document through showDocument.
 */
#include "DesktopCommands.h"

#include "frmAbout.h"
#include "frmPlocha.h"
#include "frmTexty.h"
#include "core/mainwindow/frmMain.h"

#include <QPointer>

namespace {

struct Document {
    const char* item;
    int id;
    const char* caption;   // empty: the caption is not set
};

// Each entry ties a menu item to the id and caption passed to showDocument, along with an identity
// of the form frmMain.<item>_Click().
const Document kDocuments[] = {
    {"mnuVyrobce_smlouva", 2, "Smlouva s výrobcem"},
    {"mnuProvozovatel_smlouva", 3, "Smlouva s provozovatelem"},
    {"mnuZodprevizaka", 4, ""},
    {"mnuHelpContents", 6, ""},
    {"mnuTechpomoc_smlouva", 7, "Smlouva - technická pomoc"},
};

}  // namespace

void installDesktopCommands(frmMain& main, frmPlocha& desktop)
{
    // The desktop is held through a QPointer, so a handler fired after the desktop is gone does
    // nothing.
    QPointer<frmPlocha> desk(&desktop);
    frmMain* m = &main;
    main.setHandler(QStringLiteral("mnuUvodni_strana"), [m, desk] {
        if (desk)
            m->showChild(desk, true);
    });
    main.setHandler(QStringLiteral("mnuPrevodnik"), [desk] {
        if (desk)
            desk->togglePrevodnik();
    });
    main.setHandler(QStringLiteral("mnuHelpAbout"), [m] { showAbout(m); });
    for (const Document& d : kDocuments) {
        const QString item = QString::fromLatin1(d.item);
        const QString caption = QString::fromUtf8(d.caption);
        const QString identity = QStringLiteral("frmMain.%1_Click()").arg(item);
        const int id = d.id;
        main.setHandler(item, [m, id, caption, identity] { showDocument(m, id, caption, identity); });
    }
}
