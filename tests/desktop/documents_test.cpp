/*
 * Tests the documents viewer opened from the main window's menu items, the About dialog and the
 * portal window. Document cases trigger a sequence of actions, optionally closing the viewer
 * between them, and then check the caption and first text line of the one viewer that
 * frmTexty::loaded returns. Other tests check that the viewer's box keeps its geometry, that a
 * Null document is logged, that the About dialog closes itself on a key and that its labels fit,
 * and that the portal is sized and centred against the desktop.
 */
#include "DesktopFixture.h"

#include "core/forms/frmAbout.h"
#include "core/forms/frmPreswik.h"
#include "core/forms/frmTexty.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBrowser>
#include <QTextEdit>

namespace {

// ---- Documents viewer ----

struct DocStep {
    // item names the action to trigger; closeViewerFirst closes an open viewer before that action
    // runs.
    const char* item;
    bool closeViewerFirst;
};

struct DocCase {
    const char* name;
    QList<DocStep> steps;
    // When set, texty row 6 is deleted before the desktop is built.
    bool withoutRow6;
    const char* caption;    // the viewer's caption at the end
    const char* textStarts; // the first line of the box at the end
};

class DocumentsViewer : public DesktopFixture, public testing::WithParamInterface<DocCase> {};

TEST_P(DocumentsViewer, CaptionAndText)
{
    const DocCase& c = GetParam();
    if (c.withoutRow6) {
        QSqlQuery q(tdb_->db());
        // The case that sets this expects mnuHelpContents to show the placeholder text instead of
        // a document.
        ASSERT_TRUE(q.exec(QStringLiteral("DELETE FROM texty WHERE id = 6")));
    }
    makeDesktop();
    for (const DocStep& s : c.steps) {
        if (s.closeViewerFirst && frmTexty::loaded())
            frmTexty::loaded()->parentWidget()->close();
        // Pending deferred deletes are delivered so a window deleted on close is gone before the
        // next action runs.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        main_->action(QString::fromLatin1(s.item))->trigger();
    }
    frmTexty* viewer = frmTexty::loaded();
    ASSERT_TRUE(viewer);
    EXPECT_EQ(viewer->windowTitle().toStdString(), c.caption);
    EXPECT_EQ(viewer->rtbText()->toPlainText().section('\n', 0, 0).toStdString(), c.textStarts);
    EXPECT_TRUE(viewer->parentWidget()->isMaximized());
    // At the end Je_zaznam must report no record for sqlTexty.
    EXPECT_FALSE(Je_zaznam(QStringLiteral("sqlTexty")));
}

// The caption depends on the sequence: the responsibility document alone keeps "Dokumenty", opened
// over a still-open contract it keeps the contract's caption, and closing the viewer in between
// brings back "Dokumenty".
const DocCase kDocCases[] = {
    {"vyrobce", {{"mnuVyrobce_smlouva", false}}, false, "Smlouva s výrobcem", "Smlouva s výrobcem"},
    {"technicka_pomoc", {{"mnuTechpomoc_smlouva", false}}, false, "Smlouva - technická pomoc",
     "Smlouva - technická pomoc"},
    {"zodpovednost_alone_keeps_design_caption", {{"mnuZodprevizaka", false}}, false, "Dokumenty",
     "Právní zodpovědnost revizního technika"},
    {"provozovatel_then_zodpovednost_open",
     {{"mnuProvozovatel_smlouva", false}, {"mnuZodprevizaka", false}}, false, "Smlouva s provozovatelem",
     "Právní zodpovědnost revizního technika"},
    {"provozovatel_then_zodpovednost_closed_between",
     {{"mnuProvozovatel_smlouva", false}, {"mnuZodprevizaka", true}}, false, "Dokumenty",
     "Právní zodpovědnost revizního technika"},
    {"help_contents", {{"mnuHelpContents", false}}, false, "Dokumenty", "Obsah a rejstřík"},
    {"help_contents_missing_row_shows_placeholder", {{"mnuHelpContents", false}}, true, "Dokumenty",
     "Probíhá načítání dokumentu"},
};

INSTANTIATE_TEST_SUITE_P(Sequences, DocumentsViewer, testing::ValuesIn(kDocCases),
                         [](const testing::TestParamInfo<DocCase>& info) { return std::string(info.param.name); });

TEST_F(DesktopFixture, EnlargingTheViewerKeepsTheBox)
{
    makeDesktop();
    main_->mnuVyrobce_smlouva_Click();
    frmTexty* viewer = frmTexty::loaded();
    ASSERT_TRUE(viewer);
    const QRect box = viewer->rtbText()->geometry();
    // The box stands at 10,20 with size 891 by 616; enlarging the normal window to 1400 by 1000
    // must leave it unchanged.
    EXPECT_EQ(box, QRect(10, 20, 891, 616));
    viewer->parentWidget()->showNormal();
    viewer->parentWidget()->resize(1400, 1000);
    EXPECT_EQ(viewer->rtbText()->geometry(), box);
}

// A Null document never reaches the box; it ends under the command's identity, logged.
TEST_F(DesktopFixture, NullDocumentIsLoggedUnderItsIdentity)
{
    QSqlQuery q(tdb_->db());
    // With row 7's text set to Null, the test expects mnuTechpomoc_smlouva_Click to show the
    // placeholder and to log its own identity.
    ASSERT_TRUE(q.exec(QStringLiteral("UPDATE texty SET text = NULL WHERE id = 7")));
    makeDesktop();
    main_->mnuTechpomoc_smlouva_Click();
    EXPECT_EQ(frmTexty::loaded()->rtbText()->toPlainText().toStdString(), "Probíhá načítání dokumentu");
    EXPECT_TRUE(logText().contains(QStringLiteral("frmMain.mnuTechpomoc_smlouva_Click()")));
}

// ---- About box ----

struct AboutKey {
    const char* name;
    int key;
};

class AboutBox : public DesktopFixture, public testing::WithParamInterface<AboutKey> {};

// The dialog itself closes on the key: its result alone is 0 until closed, also for a dialog that
// ignores the key, so the test counts the close.
TEST_P(AboutBox, ShowsTheVersionAndClosesOnTheKey)
{
    makeDesktop();
    ScriptedDialogs dialogs;
    QString version, caption, conditions;
    int finished = 0;
    bool hidden = false;
    // The scripted answer stands in for exec: it reads the labels, shows the dialog modeless,
    // sends the key, and records whether the dialog hid itself.
    dialogs.answerExec([&](QDialog* d) {
        auto* about = qobject_cast<frmAbout*>(d);
        version = about->lblVersion()->text();
        caption = about->windowTitle();
        conditions = about->Text1()->toPlainText();
        // Shown modeless, so the dialog's own key handling (default and cancel button) runs.
        QObject::connect(about, &QDialog::finished, [&] { ++finished; });
        about->show();
        QKeyEvent press(QEvent::KeyPress, GetParam().key, Qt::NoModifier);
        QApplication::sendEvent(about, &press);
        hidden = about->isHidden();
        // The dialog's own result is passed back as the outcome of exec.
        return about->result();
    });
    main_->mnuHelpAbout_Click();
    EXPECT_EQ(version.toStdString(), "Verze 2.0.0");
    EXPECT_EQ(caption.toStdString(), "O programu");
    EXPECT_TRUE(conditions.contains(QStringLiteral("revizní technik")));
    // Exactly one finished signal proves the dialog closed itself on the key.
    EXPECT_EQ(finished, 1);
    EXPECT_TRUE(hidden);
    // No scripted answer is left over, so the About dialog was executed exactly once.
    EXPECT_EQ(dialogs.remaining(), 0);
}

INSTANTIATE_TEST_SUITE_P(Keys, AboutBox,
                         testing::Values(AboutKey{"Enter", Qt::Key_Return}, AboutKey{"Esc", Qt::Key_Escape}),
                         [](const testing::TestParamInfo<AboutKey>& info) { return std::string(info.param.name); });

// Every caption fits its label, whatever the system's font: none loses its end.
TEST_F(DesktopFixture, AboutCaptionsFitTheirLabels)
{
    // The dialog is built but never shown; each non-empty label's design geometry is compared with
    // what its text and font need.
    frmAbout about;
    for (const QLabel* label : about.findChildren<QLabel*>()) {
        if (label->text().isEmpty())
            continue;
        SCOPED_TRACE(label->text().toStdString());
        EXPECT_LE(label->sizeHint().width(), label->width());
        EXPECT_LE(label->fontMetrics().height(), label->height());
        EXPECT_LE(label->geometry().right(), about.width());
    }
}

// ---- Portal page ----

TEST_F(DesktopFixture, PortalTakesNinetyPercentOfTheDesktopAndShowsTheLocalPage)
{
    makeDesktop();
    // The subwindow is shown normal so that its size is the one the portal is measured against.
    desktop_->subWindow()->showNormal();
    desktop_->Command1(15)->click();
    frmPreswik* portal = frmPreswik::loaded();
    ASSERT_TRUE(portal);
    const QSize desk = desktop_->subWindow()->size();
    const QWidget* window = portal->parentWidget();
    // Both sides are 90 percent of the desktop, truncated to int; for a width of 1000 the portal
    // would be 900.
    EXPECT_EQ(window->width(), int(desk.width() * 0.9));
    EXPECT_EQ(window->height(), int(desk.height() * 0.9));
    // Horizontally centred: x is half of the width the portal leaves free.
    EXPECT_EQ(window->x(), (desk.width() - window->width()) / 2);
    // The caption names the domain the menu names ("Import dat z PRESWIK.CZ").
    EXPECT_EQ(portal->windowTitle(), QStringLiteral("http://www.preswik.cz/"));
    EXPECT_TRUE(portal->brwPreswik()->toPlainText().contains(QStringLiteral("Portál tlakových zařízení")));
    // A second show only brings it forward.
    const QRect placed = window->geometry();
    // A second click returns the same instance and leaves its geometry as it was.
    desktop_->Command1(15)->click();
    EXPECT_EQ(frmPreswik::loaded(), portal);
    EXPECT_EQ(window->geometry(), placed);
}

}  // namespace
