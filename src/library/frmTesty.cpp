/*
 * Shows the test window, where the user picks an audience with two radio buttons, a circuit from a
 * data-bound combo and a question count, then draws a test into the shared work table through
 * library::drawTest. Choosing an audience closes and reruns the circuit query for that audience
 * and rebinds the combo to it. The print and examination buttons start disabled, are disabled
 * again at the start of every draw, and are enabled only when the draw ends as Drawn. The one
 * loaded window and the random source are function-local statics shared by every call. The
 * examination button opens the examination window and then closes this one.
 */
#include "frmTesty.h"

#include "TestReports.h"
#include "platform/widgets/FormActivation.h"
#include "platform/report/RecordsetSnapshot.h"
#include "frmTestyZkouseni.h"
#include "core/ErrorLog.h"
#include "core/catalogue/Catalogue.h"
#include "core/mainwindow/frmMain.h"
#include "platform/widgets/DialogHooks.h"
#include "platform/Twips.h"
#include "platform/widgets/DataCombo.h"
#include "platform/report/ReportPreview.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>

using library::Audience;
using library::DrawOutcome;

namespace {

const QString kOkruhy = QStringLiteral("sqlTestyOkruhy_vyber");
const QString kTest = QStringLiteral("Testy_zkoušení");
const QString kDefaultCount = QStringLiteral("20");

// The guarded pointer turns null once the window is deleted on close (WA_DeleteOnClose), so open()
// builds a fresh window the next time.
QPointer<frmTesty>& loaded()
{
    static QPointer<frmTesty> form;
    return form;
}

// Stays empty until setRandomSource stores a source; while it tests false, draw() makes a
// clock-seeded generator for each draw.
library::RandomSource& randomSource()
{
    static library::RandomSource random;
    return random;
}

// A report of the test this workstation drew, as the draw read it back: the work table may
// hold another workstation's test by now.
void showDrawn(report::DataReport r)
{
    r.setData(report::snapshotOf(DE1().recordset(kTest).get()));
    r.Show();
}

}  // namespace

frmTesty::frmTesty(frmMain* main, QWidget* parent) : QWidget(parent), main_(main)
{
    setObjectName(QStringLiteral("frmTesty"));
    setWindowTitle(QStringLiteral("Testy"));
    setAttribute(Qt::WA_DeleteOnClose);
    // Sizes and positions are given in twips and converted to pixels by the twips helpers.
    setFixedSize(twips::toPixels(5730), twips::toPixels(2910));

    auto* frame = new QGroupBox(QStringLiteral(" Zařazení: "), this);
    frame->setObjectName(QStringLiteral("Frame1"));
    frame->setGeometry(twips::rect(120, 60, 2535, 1095));
    option1_ = new QRadioButton(QStringLiteral("Revizní technik"), frame);
    option1_->setObjectName(QStringLiteral("Option1"));
    option1_->setGeometry(twips::rect(240, 300, 2175, 315));
    option2_ = new QRadioButton(QStringLiteral("Obsluha"), frame);
    option2_->setObjectName(QStringLiteral("Option2"));
    option2_->setGeometry(twips::rect(240, 660, 2175, 315));
    // Inspectors is the default audience, matching the Option1_Click call at the end of the
    // constructor.
    option1_->setChecked(true);

    auto* lblOkruh = new QLabel(QStringLiteral("Okruh:"), this);
    lblOkruh->setObjectName(QStringLiteral("lblOkruh"));
    lblOkruh->setGeometry(twips::rect(120, 1455, 735, 255));
    cmbOkruhy_ = new data::DataCombo(this);
    cmbOkruhy_->setObjectName(QStringLiteral("cmbOkruhy"));
    cmbOkruhy_->setGeometry(twips::rect(960, 1395, 3135, 315));
    cmbOkruhy_->setSource(&DE1());
    cmbOkruhy_->setListField(QStringLiteral("popis"));
    cmbOkruhy_->setBoundColumn(QStringLiteral("id"));

    auto* label1 = new QLabel(QStringLiteral("Počet otázek"), this);
    label1->setObjectName(QStringLiteral("Label1"));
    label1->setGeometry(twips::rect(120, 2055, 1095, 255));
    txtPocOtazek_ = new QLineEdit(kDefaultCount, this);
    txtPocOtazek_->setObjectName(QStringLiteral("txtPocOtazek"));
    txtPocOtazek_->setGeometry(twips::rect(1320, 1995, 615, 315));

    command1_ = new QPushButton(QStringLiteral("&Výběr otázek"), this);
    command1_->setObjectName(QStringLiteral("Command1"));
    command1_->setGeometry(twips::rect(2160, 1935, 1935, 435));
    command2_ = new QPushButton(QStringLiteral("Tisk &otázek"), this);
    command2_->setObjectName(QStringLiteral("Command2"));
    command2_->setGeometry(twips::rect(4320, 180, 1275, 495));
    command3_ = new QPushButton(QStringLiteral("Tisk o&dpovědí"), this);
    command3_->setObjectName(QStringLiteral("Command3"));
    command3_->setGeometry(twips::rect(4320, 840, 1275, 495));
    command4_ = new QPushButton(QStringLiteral("&Zkoušení"), this);
    command4_->setObjectName(QStringLiteral("Command4"));
    command4_->setGeometry(twips::rect(4320, 1500, 1275, 495));
    // Nothing can be printed or examined until a draw succeeds.
    for (QPushButton* b : {command2_, command3_, command4_})
        b->setEnabled(false);
    setTabOrder(txtPocOtazek_, command1_);
    txtPocOtazek_->setFocus();

    connect(option1_, &QRadioButton::clicked, this, &frmTesty::Option1_Click);
    connect(option2_, &QRadioButton::clicked, this, &frmTesty::Option2_Click);
    connect(command1_, &QPushButton::clicked, this, &frmTesty::Command1_Click);
    connect(command2_, &QPushButton::clicked, this, &frmTesty::Command2_Click);
    connect(command3_, &QPushButton::clicked, this, &frmTesty::Command3_Click);
    connect(command4_, &QPushButton::clicked, this, &frmTesty::Command4_Click);

    // Lists the circuits for the default audience; this must come after the combo's source and
    // fields are set above.
    Option1_Click();   // Form_Load
}

frmTesty::~frmTesty() = default;

frmTesty* frmTesty::instance() { return loaded(); }

frmTesty* frmTesty::open(frmMain& main)
{
    if (!loaded())
        loaded() = new frmTesty(&main);
    main.showChild(loaded(), true);
    return loaded();
}

// Used by every later draw; storing a source that tests false brings back clock seeding.
void frmTesty::setRandomSource(library::RandomSource random) { randomSource() = std::move(random); }

void frmTesty::listCircuits(Audience audience)
{
    logEscaped(QStringLiteral("frmTesty.Option_Click()"), [&] {
        // Closes the previous circuit list before the query is rerun with the audience's integer
        // value as its parameter.
        Zavri_recordset(kOkruhy);
        DE1().run(kOkruhy, {int(audience)});
        // Clearing the row member and then setting it again makes the combo bind to the rerun
        // recordset even though its name is unchanged; clearing the text keeps a circuit of the
        // other audience from staying shown.
        cmbOkruhy_->setRowMember(QString());
        cmbOkruhy_->setRowMember(kOkruhy);
        cmbOkruhy_->setText(QString());
    });
}

void frmTesty::Option1_Click() { listCircuits(Audience::Inspectors); }

void frmTesty::Option2_Click() { listCircuits(Audience::Staff); }

void frmTesty::Command1_Click()
{
    logEscaped(QStringLiteral("frmTesty.Command1_Click()"), [this] { draw(); });
}

void frmTesty::draw()
{
    // Disabled first, so a refused or failing draw leaves no earlier test open for printing or
    // examination.
    for (QPushButton* b : {command2_, command3_, command4_})
        b->setEnabled(false);
    library::DrawRequest request;
    request.audience = option1_->isChecked() ? Audience::Inspectors : Audience::Staff;
    // An empty field is refilled with the default count, and that count is used.
    if (txtPocOtazek_->text().isEmpty())
        txtPocOtazek_->setText(kDefaultCount);
    request.n = library::questionCount(txtPocOtazek_->text());
    // A count of zero, as questionCount reports it, ends the draw without a message, with the
    // buttons still disabled.
    if (request.n == 0)
        return;
    // A count above kMaxQuestions is cut down to kMaxQuestions for this draw, while the field is
    // reset to the default count and the user is told.
    if (request.n > library::kMaxQuestions) {
        request.n = library::kMaxQuestions;
        txtPocOtazek_->setText(kDefaultCount);
        dialogs::MsgBox(QStringLiteral("Maximálně lze vybrat 20 otázek"), dialogs::vbOKOnly);
    }
    // Typed text that matches no list entry gives circuitChosen true with circuit 0; drawTest's
    // answer to that case ends the draw without a message (UnknownCircuit).
    request.circuitChosen = !cmbOkruhy_->Text().isEmpty();
    request.circuit = cmbOkruhy_->MatchedWithList() ? cmbOkruhy_->BoundText() : 0;

    // A source set through setRandomSource is used as it is; otherwise each draw gets a new
    // clock-seeded generator.
    const library::RandomSource random = randomSource() ? randomSource() : library::clockSeededRandom();
    // The test read back in the draw's transaction, before another workstation can draw.
    const library::DrawResult result = library::drawTest(DE1().connection(), request, random, [] {
        // The callback closes and reruns the test query, so the work-table recordset holds this
        // draw's rows.
        Zavri_recordset(kTest);
        DE1().run(kTest);
    });
    switch (result.outcome) {
    case DrawOutcome::UnknownCircuit:
        return;
    case DrawOutcome::NoCandidates:
        dialogs::MsgBox(QStringLiteral("Pro toto zařazení nebyla zadána ani jedna otázka. Výběr se proto nemůže uskutečnit."),
                        dialogs::vbOKOnly);
        return;
    case DrawOutcome::TooFewCandidates:
        // The message includes the number of candidate questions that are actually available.
        dialogs::MsgBox(QStringLiteral("Nelze vybírat více otázek, než je skutečně k dispozici, t.j.  %1").arg(result.candidates),
                        dialogs::vbOKOnly);
        return;
    case DrawOutcome::Drawn:
        break;
    }
    // Only a Drawn result reaches this point.
    for (QPushButton* b : {command2_, command3_, command4_})
        b->setEnabled(true);
}

void frmTesty::Command2_Click()
{
    logEscaped(QStringLiteral("frmTesty.Command2_Click()"), [this] {
        // The question sheet follows the audience checked at click time, which may differ from the
        // audience the last draw used.
        showDrawn(option1_->isChecked() ? library::rptTestyOtazky_revizaci() : library::rptTestyOtazky_obsluhy());
    });
}

void frmTesty::Command3_Click()
{
    // A single answer-key report serves both audiences.
    logEscaped(QStringLiteral("frmTesty.Command3_Click()"), [] { showDrawn(library::rptTestyOdpovedi()); });
}

void frmTesty::Command4_Click()
{
    logEscaped(QStringLiteral("frmTesty.Command4_Click()"), [this] {
        // With no main window, the examination is skipped and this window only closes.
        if (main_)
            frmTestyZkouseni::open(*main_);
        forms::closeWindow(this);
    });
}
