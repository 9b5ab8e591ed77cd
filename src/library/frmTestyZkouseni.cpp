/*
 * Shows the examination window, which steps through the rows of the test work recordset one at a
 * time, showing the question with three answers and writing the chosen letter into the row's
 * "vybrana" field, with Update, on every click. Form_Activate moves to the first row and runs on
 * every open() and whenever the window's MDI subwindow is activated. Ending the examination closes
 * the window and opens the evaluation window, which scores every row with scoreTest as it is built
 * and shows the counts and the verdict; its print button sends the test recordset to a report.
 * Both windows reach the recordset through DE1 by name, and they rerun the test query when it is
 * absent or closed.
 */
#include "frmTestyZkouseni.h"

#include "TestReports.h"
#include "platform/widgets/FormActivation.h"
#include "platform/report/RecordsetSnapshot.h"
#include "core/ErrorLog.h"
#include "core/catalogue/Catalogue.h"
#include "core/mainwindow/frmMain.h"
#include "platform/Twips.h"
#include "platform/data/Recordset.h"

#include <QFont>
#include <QGroupBox>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTextEdit>

namespace {

const QString kTest = QStringLiteral("Testy_zkoušení");
const QString kVybrana = QStringLiteral("vybrana");
// Index 0, 1 and 2 ties each radio button to its stored letter, and kAnswerFields uses the same
// index for the answer columns.
const char* const kLetters[] = {"a", "b", "c"};
const char* const kAnswerFields[] = {"odpoved1", "odpoved2", "odpoved3"};

// Null again after the window is deleted on close, so open() then builds and connects a new one.
QPointer<frmTestyZkouseni>& loadedExamination()
{
    static QPointer<frmTestyZkouseni> form;
    return form;
}

QTextEdit* readOnlyBox(QWidget* parent, const QString& name, const QRect& rect)
{
    auto* box = new QTextEdit(parent);
    box->setObjectName(name);
    box->setReadOnly(true);
    box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    box->setGeometry(rect);
    return box;
}

QString textOf(const QVariant& v)
{
    // A null field is shown as empty text.
    return v.isNull() ? QString() : v.toString();
}

}  // namespace

frmTestyZkouseni::frmTestyZkouseni(frmMain* main, QWidget* parent) : QWidget(parent), main_(main)
{
    setObjectName(QStringLiteral("frmTestyZkoušení"));
    setWindowTitle(QStringLiteral("Zkoušení"));
    setAttribute(Qt::WA_DeleteOnClose);
    resize(twips::toPixels(8910), twips::toPixels(5685));

    txtOtazka_ = readOnlyBox(this, QStringLiteral("txtOtazka"), twips::rect(120, 120, 6615, 975));
    auto* frame = new QGroupBox(QStringLiteral("Odpovědi"), this);
    frame->setObjectName(QStringLiteral("Frame1"));
    frame->setGeometry(twips::rect(120, 1200, 6615, 3975));
    for (int i = 0; i < 3; ++i) {
        // The caption "&a)" and so on makes each letter the button's keyboard mnemonic.
        opt_[i] = new QRadioButton(QStringLiteral("&%1)").arg(QLatin1String(kLetters[i])), frame);
        opt_[i]->setObjectName(QStringLiteral("opt%1").arg(i + 1));
        opt_[i]->setAutoExclusive(false);   // all three are clear on an unanswered question
        // Each answer row sits 1200 twips below the one before it.
        opt_[i]->setGeometry(twips::rect(120, 360 + 1200 * i, 1095, 375));
        txt_[i] = readOnlyBox(frame, QStringLiteral("txt%1").arg(i + 1), twips::rect(1320, 240 + 1200 * i, 5175, 1095));
        // The captured index tells opt_Click which answer was chosen.
        connect(opt_[i], &QRadioButton::clicked, this, [this, i] { opt_Click(i); });
    }
    cmdPredchozi_ = new QPushButton(QStringLiteral("&Předchozí"), this);
    cmdPredchozi_->setObjectName(QStringLiteral("cmdPredchozi"));
    cmdPredchozi_->setGeometry(twips::rect(6960, 120, 1815, 495));
    cmdDalsi_ = new QPushButton(QStringLiteral("&Další"), this);
    cmdDalsi_->setObjectName(QStringLiteral("cmdDalsi"));
    cmdDalsi_->setGeometry(twips::rect(6960, 720, 1815, 495));
    lblPozice_ = new QLabel(this);
    lblPozice_->setObjectName(QStringLiteral("lblPozice"));
    lblPozice_->setGeometry(twips::rect(6960, 1440, 1815, 255));
    cmdKonec_ = new QPushButton(QStringLiteral("&Konec a vyhodnocení"), this);
    cmdKonec_->setObjectName(QStringLiteral("cmdKonec"));
    cmdKonec_->setGeometry(twips::rect(6960, 4680, 1815, 495));

    connect(cmdPredchozi_, &QPushButton::clicked, this, &frmTestyZkouseni::cmdPredchozi_Click);
    connect(cmdDalsi_, &QPushButton::clicked, this, &frmTestyZkouseni::cmdDalsi_Click);
    connect(cmdKonec_, &QPushButton::clicked, this, &frmTestyZkouseni::cmdKonec_Click);
}

frmTestyZkouseni::~frmTestyZkouseni() = default;

frmTestyZkouseni* frmTestyZkouseni::instance() { return loadedExamination(); }

frmTestyZkouseni* frmTestyZkouseni::open(frmMain& main)
{
    if (!loadedExamination()) {
        loadedExamination() = new frmTestyZkouseni(&main);
        QPointer<frmTestyZkouseni> form = loadedExamination();
        // The activation connection is made once per window instance; form is also the context
        // object, so the connection goes away when the window is deleted.
        connect(main.mdiArea(), &QMdiArea::subWindowActivated, form, [form](QMdiSubWindow* sub) {
            if (form && sub && sub->widget() == form)
                form->Form_Activate();
        });
    }
    main.showChild(loadedExamination(), false);
    // Called directly as well as from the activation signal, so every open() returns to the first
    // question.
    loadedExamination()->Form_Activate();
    return loadedExamination();
}

std::shared_ptr<data::Recordset> frmTestyZkouseni::test() const
{
    const auto rs = DE1().recordset(kTest);
    // Reuses the open recordset that the draw left behind; when it is absent or closed, the test
    // query is run again.
    return rs && rs->isOpen() ? rs : DE1().run(kTest);
}

void frmTestyZkouseni::Form_Activate()
{
    logEscaped(QStringLiteral("frmTestyZkoušení.Form_Activate()"), [this] {
        const auto rs = test();
        // An empty test skips the move, and Zobraz_otazku then shows blank boxes.
        if (rs->RecordCount() > 0)
            rs->MoveFirst();
        Zobraz_otazku();
    });
}

void frmTestyZkouseni::showRow(const data::Recordset& rs)
{
    // Off a row (BOF or EOF), every box is cleared.
    const bool onRow = !rs.Bof() && !rs.Eof();
    txtOtazka_->setPlainText(onRow ? textOf(rs.field(QStringLiteral("otazka"))) : QString());
    for (int i = 0; i < 3; ++i)
        txt_[i]->setPlainText(onRow ? textOf(rs.field(QLatin1String(kAnswerFields[i]))) : QString());
}

void frmTestyZkouseni::Zobraz_otazku()
{
    const auto rs = test();
    showRow(*rs);
    // Restores an answer given earlier; no button is checked when vybrana is empty or holds some
    // other value.
    const QString chosen = !rs->Bof() && !rs->Eof() ? textOf(rs->field(kVybrana)) : QString();
    for (int i = 0; i < 3; ++i)
        opt_[i]->setChecked(chosen == QLatin1String(kLetters[i]));
    // The position is clamped at 0, because off a row AbsolutePosition can be negative.
    lblPozice_->setText(library::positionText(std::max(rs->AbsolutePosition(), 0), rs->RecordCount()));
}

void frmTestyZkouseni::opt_Click(int answer)
{
    logEscaped(QStringLiteral("frmTestyZkoušení.opt_Click()"), [this, answer] {
        // The buttons are not auto-exclusive, so this keeps exactly the clicked one checked.
        for (int i = 0; i < 3; ++i)
            opt_[i]->setChecked(i == answer);
        const auto rs = test();
        if (rs->Bof() || rs->Eof())
            return;
        // Written and updated at once, so the answer survives moving on and scoreTest reads it.
        rs->setField(kVybrana, QString::fromLatin1(kLetters[answer]));
        rs->Update();
    });
}

void frmTestyZkouseni::cmdDalsi_Click()
{
    logEscaped(QStringLiteral("frmTestyZkoušení.cmdDalsi_Click()"), [this] {
        const auto rs = test();
        // Example with 20 rows: on row 20, MoveNext reaches EOF, MoveLast goes back to row 20 and
        // Next is disabled; Previous is always enabled again.
        rs->MoveNext();
        const bool passed = rs->Eof();
        if (passed)
            rs->MoveLast();
        cmdDalsi_->setEnabled(!passed);
        cmdPredchozi_->setEnabled(true);
        Zobraz_otazku();
    });
}

void frmTestyZkouseni::cmdPredchozi_Click()
{
    logEscaped(QStringLiteral("frmTestyZkoušení.cmdPredchozi_Click()"), [this] {
        const auto rs = test();
        // Mirrors cmdDalsi_Click: stepping before the first row returns to it and disables
        // Previous.
        rs->MovePrevious();
        const bool passed = rs->Bof();
        if (passed)
            rs->MoveFirst();
        cmdPredchozi_->setEnabled(!passed);
        cmdDalsi_->setEnabled(true);
        Zobraz_otazku();
    });
}

void frmTestyZkouseni::cmdKonec_Click()
{
    // main_ is copied first so that nothing reads the closing window's members after closeWindow.
    frmMain* main = main_;
    forms::closeWindow(this);
    if (main)
        frmTestyVyhodnoceni::open(*main);
}

library::Score scoreTest(data::Recordset& test)
{
    library::Score score;
    // A test with no rows scores 0 of 0 without moving the cursor.
    score.total = test.RecordCount();
    if (score.total == 0)
        return score;
    // Each row from the first counts as correct when isCorrectAnswer accepts its "vybrana" against
    // "spravna"; the loop stops once the cursor is past the last row.
    test.MoveFirst();
    while (!test.Eof()) {
        if (library::isCorrectAnswer(test.field(QStringLiteral("spravna")), test.field(kVybrana)))
            ++score.correct;
        test.MoveNext();
    }
    return score;
}

frmTestyVyhodnoceni::frmTestyVyhodnoceni(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmTestyVyhodnocení"));
    setWindowTitle(QStringLiteral("Vyhodnocení"));
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(twips::toPixels(4965), twips::toPixels(3045));

    // Builds a caption label and a framed, right-aligned value label that starts at "0"; the
    // caption sits 45 twips lower so that it lines up with the box.
    const auto row = [this](const char* labelName, const QString& caption, const char* boxName, int top) {
        auto* label = new QLabel(caption, this);
        label->setObjectName(QString::fromLatin1(labelName));
        label->setGeometry(twips::rect(120, top + 45, 1575, 255));
        auto* box = new QLabel(QStringLiteral("0"), this);
        box->setObjectName(QString::fromLatin1(boxName));
        box->setFrameShape(QFrame::StyledPanel);
        box->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        box->setGeometry(twips::rect(1800, top, 735, 315));
        return box;
    };
    // Each row is placed 420 twips below the one before it.
    txtCelkem_ = row("Label4", QStringLiteral("Počet otázek:"), "txtCelkem", 120);
    txtSpravne_ = row("Label3", QStringLiteral("Správné odpovědi:"), "txtSpravne", 540);
    txtChybne_ = row("Label1", QStringLiteral("Chybné odpovědi:"), "txtChybne", 960);
    auto* label2 = new QLabel(QStringLiteral("Závěrečné hodnocení:"), this);
    label2->setObjectName(QStringLiteral("Label2"));
    QFont bold = label2->font();
    bold.setBold(true);
    label2->setFont(bold);
    label2->setGeometry(twips::rect(120, 1500, 2535, 255));
    lblHodnoceni_ = new QLabel(this);
    lblHodnoceni_->setObjectName(QStringLiteral("lblHodnoceni"));
    lblHodnoceni_->setWordWrap(true);
    lblHodnoceni_->setGeometry(twips::rect(120, 1860, 4725, 825));
    okButton_ = new QPushButton(QStringLiteral("&OK"), this);
    okButton_->setObjectName(QStringLiteral("OKButton"));
    cmdTisk_ = new QPushButton(QStringLiteral("&Tisk"), this);
    cmdTisk_->setObjectName(QStringLiteral("cmdTisk"));
    cmdTisk_->setGeometry(twips::rect(3720, 600, 1095, 375));
    okButton_->setGeometry(twips::rect(3720, 1080, 1095, 375));
    setTabOrder(okButton_, cmdTisk_);
    okButton_->setFocus();

    connect(okButton_, &QPushButton::clicked, this, &frmTestyVyhodnoceni::OKButton_Click);
    connect(cmdTisk_, &QPushButton::clicked, this, &frmTestyVyhodnoceni::cmdTisk_Click);
    // The counts are computed once, when the window is built.
    Form_Load();
}

frmTestyVyhodnoceni::~frmTestyVyhodnoceni() = default;

frmTestyVyhodnoceni* frmTestyVyhodnoceni::open(frmMain& main)
{
    // Every call builds a new evaluation window; no single instance is kept.
    auto* form = new frmTestyVyhodnoceni();
    main.showChild(form, false);
    return form;
}

void frmTestyVyhodnoceni::Form_Load()
{
    logEscaped(QStringLiteral("frmTestyVyhodnocení.Form_Load()"), [this] {
        auto rs = DE1().recordset(kTest);
        // Uses the same fallback as the examination: an absent or closed test recordset is run
        // again.
        if (!rs || !rs->isOpen())
            rs = DE1().run(kTest);
        const library::Score score = scoreTest(*rs);
        txtCelkem_->setText(QString::number(score.total));
        txtSpravne_->setText(QString::number(score.correct));
        txtChybne_->setText(QString::number(score.wrong()));
        // The verdict text depends only on the number of wrong answers.
        lblHodnoceni_->setText(library::verdict(score.wrong()));
    });
}

void frmTestyVyhodnoceni::cmdTisk_Click()
{
    logEscaped(QStringLiteral("frmTestyVyhodnocení.cmdTisk_Click()"), [] {
        report::DataReport r = library::rptTestyZkouseni();
        // The report receives a snapshot of the test recordset as it stands at the click.
        r.setData(report::snapshotOf(DE1().recordset(kTest).get()));
        r.Show();
    });
}

void frmTestyVyhodnoceni::OKButton_Click() { forms::closeWindow(this); }
