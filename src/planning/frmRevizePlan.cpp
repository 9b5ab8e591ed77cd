/*
 * Collects the choices for a printed inspection plan and hands them to printPlan. Two radio
 * buttons switch between the centre side (operator, centre, annual, long-term or overview, year)
 * and the inspector side (inspector, annual or monthly, year and month). enableMode turns one
 * side's controls on and the other side's off. "&Tisk" closes the sqlTNS_plan recordset, turns the
 * checked options and boxes into a PlanRequest through checkedRequest, which shows a message and
 * yields nothing on a bad entry, and prints with the inspector combo's text. One window exists at
 * a time, kept in a QPointer that clears once the closed window is deleted.
 */
#include "frmRevizePlan.h"

#include "PlanReports.h"
#include "core/ErrorLog.h"
#include "core/Module1.h"
#include "core/catalogue/Catalogue.h"
#include "core/mainwindow/frmMain.h"
#include "platform/widgets/FormActivation.h"
#include "platform/Clock.h"
#include "platform/CzechFormat.h"
#include "platform/widgets/DialogHooks.h"
#include "platform/Twips.h"
#include "platform/widgets/WaitCursor.h"
#include "platform/widgets/DataCombo.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>

namespace {

const QString kCentres = QStringLiteral("sqlStredisko_vyber");
constexpr int kClientWidth = 8835;
constexpr int kClientHeight = 6105;

// Shared by instance() and open(); QPointer reads null after the window, deleted on close, is
// destroyed.
QPointer<frmRevizePlan>& current()
{
    static QPointer<frmRevizePlan> window;
    return window;
}

// The helpers here take design rects in twips and convert them themselves.
QRadioButton* option(QWidget* parent, const char* name, const QString& text, const QRect& twipRect)
{
    auto* o = new QRadioButton(text, parent);
    o->setObjectName(QLatin1String(name));
    o->setGeometry(twips::rect(twipRect));
    return o;
}

QLineEdit* textBox(QWidget* parent, const char* name, int maxLength, const QRect& twipRect)
{
    auto* t = new QLineEdit(parent);
    t->setObjectName(QLatin1String(name));
    t->setMaxLength(maxLength);
    t->setGeometry(twips::rect(twipRect));
    return t;
}

// These combos use the DropdownList style; listField chooses the shown column, e.g. prijmeni_jmeno
// for inspectors.
data::DataCombo* listCombo(QWidget* parent, const char* name, const QString& rowMember, const QString& listField,
                           const QRect& twipRect)
{
    auto* c = new data::DataCombo(parent);
    c->setObjectName(QLatin1String(name));
    c->setGeometry(twips::rect(twipRect));
    c->setComboStyle(data::DataCombo::DropdownList);
    c->setSource(&DE1());
    c->setListField(listField);
    c->setBoundColumn(QStringLiteral("id"));
    c->setRowMember(rowMember);
    return c;
}

QGroupBox* frame(QWidget* parent, const char* name, const QString& title, const QRect& twipRect)
{
    auto* f = new QGroupBox(title, parent);
    f->setObjectName(QLatin1String(name));
    f->setGeometry(twips::rect(twipRect));
    return f;
}

// A label sized to its text at its design place.
void label(QWidget* parent, const char* name, const QString& text, QPoint twipPlace)
{
    // twipPlace is relative to parent, which for Label6 is a frame; adjustSize then fits the label
    // to its text.
    auto* l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    l->move(twips::toPixels(twipPlace.x()), twips::toPixels(twipPlace.y()));
    l->adjustSize();
}

// A year or month box as the plan reads it: numeric, then the number it begins with.
std::optional<int> wholeNumber(const QLineEdit* box)
{
    if (!czech::parseNumber(box->text().trimmed()))
        return std::nullopt;
    const double value = czech::leadingNumber(box->text());
    // Values outside the int range are refused before qRound, which needs an int-sized value; e.g.
    // a value of 3e9 yields none.
    if (value < -2147483648.0 || value > 2147483647.0)
        return std::nullopt;
    // Rounded to the nearest whole number, with halves going away from zero: 5.6 gives 6, 2.5
    // gives 3.
    return qRound(value);
}

// A year the plan can look up: 1 to 9999.
std::optional<int> planYear(const QLineEdit* box)
{
    const std::optional<int> year = wholeNumber(box);
    // For example 0 or -12 gives none, while 2004 passes.
    return year && *year >= 1 && *year <= 9999 ? year : std::nullopt;
}

void refuse(const QString& text, const QString& title)
{
    dialogs::MsgBox(text, dialogs::vbExclamation, title);
}

void refuseCentre()
{
    refuse(QStringLiteral("Nebylo zadáno středisko, nelze pokračovat."), QStringLiteral("Neúplné zadání"));
}

void refuseInspector()
{
    refuse(QStringLiteral("Nebylo vybrán revizní technik, nelze pokračovat."), QStringLiteral("Neúplné zadání"));
}

void refuseValue()
{
    refuse(QStringLiteral("Zadaná hodnota je nepřípustná."), QStringLiteral("Chybné zadání"));
}

}  // namespace

frmRevizePlan* frmRevizePlan::instance()
{
    return current();
}

frmRevizePlan* frmRevizePlan::open(frmMain& main, bool maximized)
{
    // Only a window made here is loaded, given its frame, sized and focused; an open one is just
    // shown again.
    const bool created = !current();
    if (created) {
        current() = new frmRevizePlan();
        current()->Form_Load();
    }
    // sub may be null, and then none of the framing below is done.
    QMdiSubWindow* sub = main.showChild(current(), maximized);
    if (created && sub) {
        // A fixed dialog frame: no minimise and maximise buttons.
        sub->setWindowFlags(Qt::SubWindow | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
        // When not maximised, the window is put in the normal state and sized to its size hint.
        if (!maximized) {
            sub->showNormal();
            sub->resize(sub->sizeHint());
        }
        current()->optStredisko()->setFocus();
    }
    return current();
}

frmRevizePlan::frmRevizePlan(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmRevizePlan"));
    setWindowTitle(QStringLiteral("Plán revizí"));
    // Deleted on close, which is what clears current() for the next open().
    setAttribute(Qt::WA_DeleteOnClose);
    setMinimumSize(twips::toPixels(kClientWidth), twips::toPixels(kClientHeight));

    // The frames first: the controls drawn over them stand above.
    QGroupBox* frame1 = frame(this, "Frame1", QString(), {240, 120, 6735, 2415});
    QGroupBox* frame2 = frame(this, "Frame2", QString(), {240, 2760, 6735, 1935});
    QGroupBox* frame3 = frame(this, "Frame3", QStringLiteral("Řazení: "), {240, 4920, 6735, 915});
    label(frame1, "Label6", QStringLiteral("Středisko:"), {650, 660});
    optPRok_ = option(frame1, "optPRok", QStringLiteral("Roční"), {1800, 1080, 855, 255});
    optPDlouhodoby_ = option(frame1, "optPDlouhodoby", QStringLiteral("Dlouhodobý"), {1800, 1440, 1335, 375});
    optPPrehled_ = option(frame1, "optPPrehled", QStringLiteral("Přehled"), {1800, 1920, 975, 255});
    optRRocni_ = option(frame2, "optRRocni", QStringLiteral("Roční"), {1920, 720, 975, 255});
    optRMesicni_ = option(frame2, "optRMesicni", QStringLiteral("Měsíční"), {1920, 1200, 975, 255});
    optEvCis_ = option(frame3, "optEvCis", QStringLiteral("Evidenční číslo"), {240, 420, 1695, 255});
    optVyrCis_ = option(frame3, "optVyrCis", QStringLiteral("Výrobní číslo"), {1920, 360, 1455, 375});
    optNazev_ = option(frame3, "optNazev", QStringLiteral("Název"), {3720, 360, 1335, 375});

    // The choice between centre and inspector sits on the window itself, outside the frames.
    optStredisko_ = option(this, "optStredisko", QStringLiteral("Provozovatel:"), {600, 405, 1275, 315});
    cboProvozovatel_ = listCombo(this, "cboProvozovatel", QStringLiteral("sqlProvozovatele"), QStringLiteral("nazev"),
                                 {2040, 390, 3570, 315});
    cboStredisko_ = listCombo(this, "cboStredisko", kCentres, QStringLiteral("nazev"), {2040, 720, 3570, 315});
    // Year boxes take four characters, the month box two.
    txtPRok_ = textBox(this, "txtPRok", 4, {3480, 1200, 675, 315});
    txtPDlouhodobyRok_ = textBox(this, "txtPDlouhodobyRok", 4, {3480, 1620, 675, 315});
    label(this, "Label1", QStringLiteral("+ 10 násl. let"), {4200, 1680});
    optRevizak_ = option(this, "optRevizak", QStringLiteral("Revizní technik"), {585, 3000, 1410, 405});
    cboRevizak_ = listCombo(this, "cboRevizak", QStringLiteral("sqlRevizaci"), QStringLiteral("prijmeni_jmeno"),
                            {2040, 3030, 2625, 315});
    txtRRok1_ = textBox(this, "txtRRok1", 4, {3480, 3480, 675, 315});
    txtRMesic2_ = textBox(this, "txtRMesic2", 2, {3480, 3930, 345, 315});
    label(this, "Label5", QStringLiteral("/"), {3870, 3990});
    txtRRok2_ = textBox(this, "txtRRok2", 4, {3990, 3930, 675, 315});
    Tisk_ = new QPushButton(QStringLiteral("&Tisk"), this);
    Tisk_->setObjectName(QStringLiteral("Tisk"));
    Tisk_->setGeometry(twips::rect(7320, 4545, 1215, 495));
    cmdStorno_ = new QPushButton(QStringLiteral("&Storno"), this);
    cmdStorno_->setObjectName(QStringLiteral("cmdStorno"));
    cmdStorno_->setGeometry(twips::rect(7320, 5280, 1215, 495));

    // Four groups of options, one choice in each.
    for (const QList<QRadioButton*>& group : QList<QList<QRadioButton*>>{{optStredisko_, optRevizak_},
                                                                          {optPRok_, optPDlouhodoby_, optPPrehled_},
                                                                          {optRRocni_, optRMesicni_},
                                                                          {optEvCis_, optVyrCis_, optNazev_}}) {
        // Each group gets its own QButtonGroup, so its buttons exclude one another whatever widget
        // holds them; optStredisko and optRevizak share the window, while the others sit in
        // frames.
        auto* buttons = new QButtonGroup(this);
        for (QRadioButton* o : group)
            buttons->addButton(o);
    }
    // One option is checked per group; the inspector's combo and boxes start disabled to match the
    // centre side being checked.
    optStredisko_->setChecked(true);
    optPRok_->setChecked(true);
    optRRocni_->setChecked(true);
    optEvCis_->setChecked(true);
    for (QWidget* w : {static_cast<QWidget*>(cboRevizak_), static_cast<QWidget*>(txtRRok1_),
                       static_cast<QWidget*>(txtRMesic2_), static_cast<QWidget*>(txtRRok2_)})
        w->setEnabled(false);

    // The focus order of the design's tab indexes.
    const QList<QWidget*> order{optStredisko_, cboProvozovatel_, cboStredisko_, optPRok_, optPDlouhodoby_,
                                txtPRok_, txtPDlouhodobyRok_, cboRevizak_, optRRocni_, txtRRok1_,
                                txtRMesic2_, txtRRok2_, optEvCis_, Tisk_, cmdStorno_, optPPrehled_,
                                optRevizak_, optRMesicni_, optVyrCis_, optNazev_};
    // Chains each widget to the next: 20 widgets give 19 links, ending at optNazev.
    for (int i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);

    // The window traps no error; a failure is logged instead of reaching the event loop.
    connect(optStredisko_, &QRadioButton::clicked, this, [this] {
        logEscaped(QStringLiteral("frmRevizePlan.optStredisko_Click()"), [this] { optStredisko_Click(); });
    });
    connect(optRevizak_, &QRadioButton::clicked, this, [this] {
        logEscaped(QStringLiteral("frmRevizePlan.optRevizak_Click()"), [this] { optRevizak_Click(); });
    });
    connect(cboProvozovatel_, &data::DataCombo::Change, this, [this] {
        logEscaped(QStringLiteral("frmRevizePlan.cboProvozovatel_Change()"), [this] { cboProvozovatel_Change(); });
    });
    // Tisk_Click wraps its own body in logEscaped; cmdStorno_Click runs unwrapped.
    connect(Tisk_, &QPushButton::clicked, this, [this] { Tisk_Click(); });
    connect(cmdStorno_, &QPushButton::clicked, this, [this] { cmdStorno_Click(); });
}

frmRevizePlan::~frmRevizePlan() = default;

void frmRevizePlan::Form_Load()
{
    const QDate today = appclock::today();
    // Every year box starts at the current year and the month box at the month number without
    // padding, e.g. 3 for March.
    const QString year = QString::number(today.year());
    for (QLineEdit* box : {txtPRok_, txtPDlouhodobyRok_, txtRRok1_, txtRRok2_})
        box->setText(year);
    txtRMesic2_->setText(QString::number(today.month()));
}

void frmRevizePlan::enableMode(bool byCentre)
{
    // With byCentre true, the operator, centre, plan-kind and year controls are enabled and the
    // inspector ones disabled; false does the reverse. The order options are not touched.
    for (QWidget* w : {static_cast<QWidget*>(cboProvozovatel_), static_cast<QWidget*>(cboStredisko_),
                       static_cast<QWidget*>(optPRok_), static_cast<QWidget*>(optPDlouhodoby_),
                       static_cast<QWidget*>(optPPrehled_), static_cast<QWidget*>(txtPRok_),
                       static_cast<QWidget*>(txtPDlouhodobyRok_)})
        w->setEnabled(byCentre);
    for (QWidget* w : {static_cast<QWidget*>(cboRevizak_), static_cast<QWidget*>(optRRocni_),
                       static_cast<QWidget*>(optRMesicni_), static_cast<QWidget*>(txtRRok1_),
                       static_cast<QWidget*>(txtRRok2_), static_cast<QWidget*>(txtRMesic2_)})
        w->setEnabled(!byCentre);
}

void frmRevizePlan::optStredisko_Click()
{
    enableMode(true);
    FrontaUdalosti().DoFronty(QStringLiteral("FrmRevizePlan.optStredisko_Click()"));
}

void frmRevizePlan::optRevizak_Click()
{
    enableMode(false);
}

void frmRevizePlan::cboProvozovatel_Change()
{
    // Unlike the due-list window, unmatched operator text gets a message, and the centre list
    // stays as it was.
    if (!cboProvozovatel_->MatchedWithList()) {
        dialogs::MsgBox(QStringLiteral("Tento provozovatel není v evidenci"), dialogs::vbOKOnly);
        return;
    }
    Zavri_recordset(kCentres);
    DE1().run(kCentres, {cboProvozovatel_->BoundText()});
    // Clearing the row member before setting it again makes the combo take the re-run rows.
    cboStredisko_->setRowMember(QString());
    cboStredisko_->setRowMember(kCentres);
    cboStredisko_->setText(QString());
}

std::optional<planning::PlanRequest> frmRevizePlan::checkedRequest()
{
    using planning::PlanMode;
    planning::PlanRequest request;
    // The first checked of Výrobní číslo, Název and Evidenční číslo wins; Procedure is left for
    // the case where none is checked.
    request.order = optVyrCis_->isChecked() ? planning::PlanOrder::VyrobniCislo
                    : optNazev_->isChecked() ? planning::PlanOrder::Nazev
                    : optEvCis_->isChecked() ? planning::PlanOrder::EvidencniCislo
                                             : planning::PlanOrder::Procedure;
    if (optStredisko_->isChecked()) {
        request.stredisko = cboStredisko_->BoundText();
        // The centre is checked before the year, so with both missing only the centre message
        // shows.
        if (request.stredisko == 0) {
            refuseCentre();
            return std::nullopt;
        }
        // The overview needs no year, so its year boxes are not read.
        if (optPPrehled_->isChecked()) {
            request.mode = PlanMode::CentreOverview;
            return request;
        }
        const bool annual = optPRok_->isChecked();
        request.mode = annual ? PlanMode::CentreAnnual : PlanMode::CentreLongTerm;
        // Annual reads txtPRok and long-term reads txtPDlouhodobyRok; e.g. 2004 there gives
        // firstYear 2004.
        const std::optional<int> year = planYear(annual ? txtPRok_ : txtPDlouhodobyRok_);
        if (!year) {
            refuseValue();
            return std::nullopt;
        }
        request.firstYear = *year;
        return request;
    }
    const bool monthly = optRMesicni_->isChecked();
    request.mode = monthly ? PlanMode::InspectorMonthly : PlanMode::InspectorAnnual;
    const std::optional<int> year = planYear(monthly ? txtRRok2_ : txtRRok1_);
    // Monthly takes year and month from txtRRok2 and txtRMesic2, with the month checked only as a
    // whole number; annual takes txtRRok1 and month 0.
    const std::optional<int> month = monthly ? wholeNumber(txtRMesic2_) : std::optional<int>(0);
    // Year and month are checked before the inspector, so a bad value is reported before a missing
    // inspector.
    if (!year || !month) {
        refuseValue();
        return std::nullopt;
    }
    request.revizak = cboRevizak_->BoundText();
    if (request.revizak == 0) {
        refuseInspector();
        return std::nullopt;
    }
    request.firstYear = *year;
    request.month = *month;
    return request;
}

void frmRevizePlan::Tisk_Click()
{
    // The wait cursor lasts for the whole handler, computation and printout included.
    WaitCursor wait;
    FrontaUdalosti().DoFronty(QStringLiteral("FrmRevizePlan.Tisk_Click()"));
    logEscaped(QStringLiteral("frmRevizePlan.Tisk_Click()"), [this] {
        // The plan's recordset is closed before each computation, even when the entries are then
        // refused.
        Zavri_recordset(QStringLiteral("sqlTNS_plan"));
        const std::optional<planning::PlanRequest> request = checkedRequest();
        if (!request)
            return;
        // The inspector combo's shown text goes along with the request, on the centre side too.
        planning::printPlan(*request, cboRevizak_->Text());
    });
}

// Esc is the cancel button's key.
void frmRevizePlan::keyPressEvent(QKeyEvent* event)
{
    // Only a bare Esc counts; Esc with a modifier and all other keys go to QWidget.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        // Clicking the button runs the same path as a mouse click, through its clicked signal.
        cmdStorno_->click();
        return;
    }
    QWidget::keyPressEvent(event);
}

void frmRevizePlan::cmdStorno_Click()
{
    forms::closeWindow(this);
}
