/*
 * Browses technical standards through named commands of DE1. Picking a listed group runs the
 * standards command with the group's code and shows the group's description; typing text that
 * matches no entry runs the same command with group "0" and the text as the name. When the
 * standards grid gets focus or changes row, runDetails runs the harmonisation and amendment
 * commands for the current id_norma_csn, and showDetails rebinds the harmonisation grid and fills
 * the comments. A named recordset is closed with Zavri_recordset before it is run again. One
 * window at a time is held in a static QPointer, which reads null after the window deletes itself
 * on close.
 */
#include "frmTechnicke_normy.h"

#include "ReferenceWindow.h"
#include "core/ErrorLog.h"
#include "core/catalogue/Catalogue.h"
#include "core/mainwindow/frmMain.h"
#include "platform/Twips.h"
#include "platform/widgets/DataCombo.h"
#include "platform/widgets/DataGrid.h"
#include "platform/data/Recordset.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>

namespace {

// Names of the DE1 commands and recordsets this window runs and binds to.
const QString kPredcisli = QStringLiteral("sqlNormy_predcisli");
const QString kPodle = QStringLiteral("sqlNormy_podle_predcisli");
const QString kPopis = QStringLiteral("cmdNormy_popis");
const QString kHarmonizace = QStringLiteral("sqlNormy_Harmonizace");
const QString kZmeny = QStringLiteral("sqlNormy_Zmeny");
// The group argument passed together with search text when cboSkupina holds text that matches no
// list entry.
const QString kSearchGroup = QStringLiteral("0");

QPointer<frmTechnicke_normy>& loaded()
{
    static QPointer<frmTechnicke_normy> form;
    return form;
}

// A null database value becomes an empty string, not the string form of a null variant.
QString textOf(const QVariant& v)
{
    return v.isNull() ? QString() : v.toString();
}

}  // namespace

// Each amendment is trimmed and followed by ", ", and the final two characters are cut off: {" Z1
// ", "Z2"} gives "Z1, Z2". An empty list gives an empty string, which replaces the initial "žádné"
// in lblZmeny.
QString joinedAmendments(const QStringList& amendments)
{
    QString text;
    for (const QString& a : amendments)
        text += a.trimmed() + QStringLiteral(", ");
    return text.isEmpty() ? QString() : text.left(text.size() - 2);
}

frmTechnicke_normy::frmTechnicke_normy(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmTechnicke_normy"));
    setWindowTitle(QStringLiteral("Technické normy"));
    setAttribute(Qt::WA_DeleteOnClose);
    resize(twips::toPixels(12570), twips::toPixels(6495));

    grdNormy_ = new data::DataGrid(this);
    grdNormy_->setObjectName(QStringLiteral("grdNormy"));
    grdNormy_->setGeometry(twips::rect(120, 720, 12330, 2175));
    grdNormy_->setSource(&DE1());
    grdNormy_->setColumns({{QStringLiteral("Číslo EU"), QStringLiteral("cislo_eu_cele"), 1530},
                           {QStringLiteral("Číslo ČSN"), QStringLiteral("cislo_csn_cele"), 1620},
                           {QStringLiteral("Název"), QStringLiteral("nazev"), 7545},
                           {QStringLiteral("Účinnost"), QStringLiteral("ucinnost_cela"), 1110}});
    library::captionLabel(this, "Label1", QStringLiteral("Skupina:"), twips::rect(120, 120, 630, 195));
    library::captionLabel(this, "Label2", QStringLiteral("Změny:"), twips::rect(120, 3120, 525, 195));
    library::captionLabel(this, "Label3", QStringLiteral("Harmonizace:"), twips::rect(120, 3960, 975, 195));
    library::captionLabel(this, "Label4", QStringLiteral("Komentáře:"), twips::rect(120, 5400, 825, 195));
    grdHarmonizace_ = new data::DataGrid(this);
    grdHarmonizace_->setObjectName(QStringLiteral("grdHarmonizace"));
    grdHarmonizace_->setGeometry(twips::rect(1320, 3960, 6855, 1335));
    grdHarmonizace_->setSource(&DE1());
    grdHarmonizace_->setColumns({{QStringLiteral("Číslo"), QStringLiteral("cislo_narizeni"), 960},
                                 {QStringLiteral("Rok"), QStringLiteral("rok"), 615},
                                 {QStringLiteral("Název nařízení"), QStringLiteral("nazev_narizeni"), 4950}});
    txtKomentare_ = new QPlainTextEdit(this);
    txtKomentare_->setObjectName(QStringLiteral("txtKomentare"));
    txtKomentare_->setGeometry(twips::rect(1320, 5400, 6855, 975));
    lblZmeny_ = library::captionLabel(this, "lblZmeny", QStringLiteral("žádné"), twips::rect(720, 3120, 7335, 615));
    lblZmeny_->setWordWrap(true);
    lblZmeny_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    cboSkupina_ = new data::DataCombo(this);
    cboSkupina_->setObjectName(QStringLiteral("cboSkupina"));
    cboSkupina_->setGeometry(twips::rect(840, 120, 2415, 315));
    lblPopis_ = library::captionLabel(this, "lblPopis", QString(), twips::rect(3480, 120, 7605, 555));
    lblPopis_->setWordWrap(true);
    lblPopis_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setTabOrder(grdNormy_, grdHarmonizace_);
    setTabOrder(grdHarmonizace_, txtKomentare_);
    setTabOrder(txtKomentare_, cboSkupina_);

    // Runs the group list after closing any earlier recordset of that name, then makes it the
    // combo's rows; the list shows csn_predcisli and the bound value is pre_cislo.
    logEscaped(QStringLiteral("frmTechnicke_normy.Form_Load()"), [this] {
        cboSkupina_->setSource(&DE1());
        cboSkupina_->setListField(QStringLiteral("csn_predcisli"));
        cboSkupina_->setBoundColumn(QStringLiteral("pre_cislo"));
        Zavri_recordset(kPredcisli);
        DE1().run(kPredcisli);
        cboSkupina_->setRowMember(kPredcisli);
    });
    cboSkupina_->setText(QStringLiteral("-vyberte skupinu-"));
    grdNormy_->setFocus();

    connect(cboSkupina_, &data::DataCombo::Change, this, &frmTechnicke_normy::cboSkupina_Change);
    library::watchComboKeys(cboSkupina_, [this] { cboSkupina_Validate(); }, [this] { cboSkupina_KeyPress_Enter(); });
    connect(grdNormy_, &data::DataGrid::GotFocus, this, &frmTechnicke_normy::grdNormy_GotFocus);
    connect(grdNormy_, &data::DataGrid::RowColChange, this,
            [this](const QVariant& lastRow, int) { grdNormy_RowColChange(lastRow); });
}

frmTechnicke_normy::~frmTechnicke_normy() = default;

frmTechnicke_normy* frmTechnicke_normy::instance() { return loaded(); }

frmTechnicke_normy* frmTechnicke_normy::open(frmMain& main)
{
    if (!loaded())
        loaded() = new frmTechnicke_normy();
    // The second argument to showChild is true.
    main.showChild(loaded(), true);
    return loaded();
}

void frmTechnicke_normy::listStandards(const QString& predcisli, const QString& nazev)
{
    // Closes the recordset before running it again with the group and the name text as its two
    // parameters.
    Zavri_recordset(kPodle);
    DE1().run(kPodle, {predcisli, nazev});
}

void frmTechnicke_normy::cboSkupina_Change()
{
    // Acts only on text that matches a list entry; other text is handled in cboSkupina_Validate.
    if (!cboSkupina_->MatchedWithList())
        return;
    logEscaped(QStringLiteral("frmTechnicke_normy.cboSkupina_Change()"), [this] {
        // The bound value is the group's pre_cislo, not its displayed text.
        const QString group = textOf(cboSkupina_->boundValue());
        listStandards(group, QString(QLatin1String("")));
        Zavri_recordset(kPopis);
        const auto popis = DE1().run(kPopis, {group});
        // A group with no description row leaves lblPopis empty.
        lblPopis_->setText(popis->Eof() ? QString() : textOf(popis->field(QStringLiteral("popis"))));
        library::bindAnew(grdNormy_, kPodle);
    });
}

void frmTechnicke_normy::cboSkupina_Validate()
{
    // The reverse of cboSkupina_Change: acts only when the text matches no list entry, and treats
    // the trimmed text as a name search across group "0".
    if (cboSkupina_->MatchedWithList())
        return;
    logEscaped(QStringLiteral("frmTechnicke_normy.cboSkupina_Validate()"), [this] {
        listStandards(kSearchGroup, cboSkupina_->Text().trimmed());
        lblPopis_->setText(QStringLiteral("- výběr -"));
        library::bindAnew(grdNormy_, kPodle);
    });
}

void frmTechnicke_normy::cboSkupina_KeyPress_Enter()
{
    library::sendTab(this);
}

void frmTechnicke_normy::grdNormy_GotFocus()
{
    logEscaped(QStringLiteral("frmTechnicke_normy.grdNormy_GotFocus()"), [this] {
        // Closed first so that runDetails runs it again; when the standards list is missing,
        // closed or before its first row, the details shown stay as they were.
        Zavri_recordset(kHarmonizace);
        const auto standards = DE1().recordset(kPodle);
        if (!standards || !standards->isOpen() || standards->Bof())
            return;
        runDetails();
        showDetails();
    });
}

void frmTechnicke_normy::grdNormy_RowColChange(const QVariant& lastRow)
{
    const auto standards = DE1().recordset(kPodle);
    if (!standards || !standards->isOpen())
        return;   // closed for its next run
    logEscaped(QStringLiteral("frmTechnicke_normy.grdNormy_RowColChange()"), [this, lastRow] {
        // Details are run again only when lastRow is a positive number; for a null or zero lastRow
        // the current ones are just redisplayed.
        if (!lastRow.isNull() && lastRow.toInt() > 0) {
            Zavri_recordset(kHarmonizace);
            runDetails();
        }
        showDetails();
    });
}

void frmTechnicke_normy::runDetails()
{
    const auto standards = DE1().recordset(kPodle);
    // Off the list at either end, nothing runs and lblZmeny keeps its text.
    if (!standards || standards->Bof() || standards->Eof())
        return;
    const qint32 id = standards->field(QStringLiteral("id_norma_csn")).toInt();
    // Not closed here; both callers close the harmonisation recordset before calling this.
    DE1().run(kHarmonizace, {id});
    Zavri_recordset(kZmeny);
    const auto zmeny = DE1().run(kZmeny, {id});
    QStringList amendments;
    // Reads each amendment by row index, looking up the zmena column on every row.
    for (int row = 0; row < zmeny->RecordCount(); ++row)
        amendments << zmeny->valueAt(row, zmeny->columnIndex(QStringLiteral("zmena"))).toString();
    lblZmeny_->setText(joinedAmendments(amendments));
}

void frmTechnicke_normy::showDetails()
{
    // Rebound on every call so the grid shows the harmonisation recordset as it was last run.
    library::bindAnew(grdHarmonizace_, kHarmonizace);
    const auto standards = DE1().recordset(kPodle);
    const bool onRow = standards && standards->isOpen() && !standards->Bof() && !standards->Eof();
    // When the standards cursor is not on a row, the comments box is cleared.
    txtKomentare_->setPlainText(onRow ? textOf(standards->field(QStringLiteral("komentare"))) : QString());
}
