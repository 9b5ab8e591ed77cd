/*
 * Builds the edit dialogs for vessels, for their pressure spaces and for the safety parts fitted
 * to a space, and runs the menu commands that open them. Each dialog is a VesselDialog made from a
 * list of FieldSpec, with one control and one edit box per column. Its EditRecord tells editdialog
 * which recordset command to edit, which id to pass, what to write only on an add, which grid to
 * return to and how to refresh afterwards. A command first takes the raising window's selection,
 * then checks that a vessel or space is current in Module1, then hands the dialog to
 * runEditCommand. The part kinds live in one static table keyed by grid index, and both the menu
 * items and the part dialogs are made from it. Deleting a vessel or a space is refused while
 * inspections refer to its spaces.
 */
#include "VesselDialogs.h"

#include "VesselRules.h"
#include "VesselGrids.h"
#include "frmTNS_new.h"
#include "frmTNS_pruvodce.h"
#include "core/StaffDates.h"
#include "core/ErrorLog.h"
#include "core/Module1.h"
#include "core/catalogue/Catalogue.h"
#include "database/engine/SqlFailure.h"
#include "platform/widgets/DialogHooks.h"
#include "platform/RuntimeError.h"
#include "platform/Twips.h"
#include "platform/widgets/DataCombo.h"
#include "platform/widgets/DataGrid.h"
#include "platform/data/Recordset.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSqlError>
#include <QSqlQuery>
#include <memory>

namespace vessels {

namespace {

using editdialog::BoxRule;
using editdialog::EditMode;

// These are the recordset command names of the vessel list and the space list. currentText reads
// the current row of each, and the records use them as their commands.
const QString kTNS = QStringLiteral("sqlTNS_specifikace");
const QString kProstory = QStringLiteral("sqlTNS_prostory");
const QString kRefused = QStringLiteral("Záznam nelze smazat, jsou na něj navázány další záznamy.");
const QString kNoVessel = QStringLiteral("Vyberte nejprve tlakovou nádobu.");
const QString kNoSpace = QStringLiteral("Vyberte nejprve tlakový prostor.");

// Inspections that name a space of the vessel, or the space itself.
const QString kVesselInspections = QStringLiteral(
    "SELECT (SELECT COUNT(*) FROM revize JOIN tns_prostory ON tns_prostory.id = revize.id_tns "
    "WHERE tns_prostory.id_tns = ?) + (SELECT COUNT(*) FROM revize_prostory JOIN tns_prostory "
    "ON tns_prostory.id = revize_prostory.id_tns WHERE tns_prostory.id_tns = ?)");
// Both counting queries carry exactly two placeholders, because countOf binds the same id twice.
// The first counts revize rows and the second counts revize_prostory rows, each matched through
// id_tns.
const QString kSpaceInspections = QStringLiteral(
    "SELECT (SELECT COUNT(*) FROM revize WHERE id_tns = ?) + (SELECT COUNT(*) FROM revize_prostory WHERE id_tns = ?)");

// Runs a two-placeholder count and returns its single value. A failed prepare, a failed run, or a
// result with no row raises RuntimeError with the database's error text.
int countOf(const QString& sql, qint32 id)
{
    QSqlQuery q(DE1().connection());
    if (!q.prepare(sql))
        throw RuntimeError(data::errors::noCurrentRow, dbengine::errorText(q.lastError()), QStringLiteral("vessels"));
    q.addBindValue(id);
    q.addBindValue(id);
    if (!q.exec() || !q.next())
        throw RuntimeError(data::errors::noCurrentRow, dbengine::errorText(q.lastError()), QStringLiteral("vessels"));
    return q.value(0).toInt();
}

// The register, when it raised the command; the preparation window, when that did.
frmTNS_new* registerWindow()
{
    return commandWindow() == CommandWindow::Register ? frmTNS_new::instance() : nullptr;
}

frmTNS_pruvodce* preparationWindow()
{
    return commandWindow() == CommandWindow::Preparation ? frmTNS_pruvodce::instance() : nullptr;
}

// The current row's text of a column of the register's own list, "" when none.
QString currentText(const QString& command, const char* column)
{
    const auto rs = DE1().recordset(command);
    if (!rs || !rs->isOpen() || rs->Eof() || rs->Bof())
        return QString();
    return staffdates::boxText(rs->field(QString::fromLatin1(column)));
}

// Hands the register's own selection on before a command reads it.
void takeRegisterSelection()
{
    // The register is asked first. The preparation window is asked only when the register did not
    // raise the command, and when neither did, nothing is taken.
    if (frmTNS_new* w = registerWindow())
        w->takeOwnSelection();
    else if (frmTNS_pruvodce* p = preparationWindow())
        p->takeOwnSelection();
}

// These are the PN choices shared by the blow-down, safety-valve and shut-off fitting kinds.
const QStringList kPN{QStringLiteral("6"),  QStringLiteral("10"),  QStringLiteral("16"),
                      QStringLiteral("25"), QStringLiteral("40"),  QStringLiteral("60"),
                      QStringLiteral("100"), QStringLiteral("160"), QStringLiteral("250")};

// Turns integers into combo items in the same order; for example, {60, 100, 160} gives "60", "100"
// and "160".
QStringList numbers(std::initializer_list<int> values)
{
    QStringList list;
    for (int v : values)
        list << QString::number(v);
    return list;
}

// The part kinds, by the register's grid index.
struct PartKind {
    // This must equal the index that the register's grid(gridIndex) uses for this part, because
    // partKind looks kinds up by it and the record's grid is found through it.
    int grid;
    // The form name is given to the dialog and also begins the record's handler identity.
    const char* form;
    // This is the recordset command that the part dialog edits; its argument is the current space
    // id.
    const char* command;
    const char* itemStem;   // "mnuTNS_manometr_"
    const char* newItem;    // "novy" or "nova"
    // The dialog size in twips, converted to pixels by runPartCommand before the dialog is shown.
    QSize clientTwips;
    // A null caption gives a dialog without the not-fitted check box.
    const char* notFittedCaption;
    QList<FieldSpec> fields;
    // These values are written to the boxes when the not-fitted box is clicked; columns missing
    // from this map are emptied.
    QMap<QString, QString> notFittedValues;
    const char* captions[3];       // new, edit, delete
    QStringList emptiedOnNew;      // with a part selected; the other boxes copy it
    QMap<QString, QString> defaults;   // without one; "@pretlak" is the space's working pressure
};

// The list is built once on first use and then shared. It has seven kinds, for grids 2 to 8, and
// each kind's fields are laid out in the order they are listed.
const QList<PartKind>& partKinds()
{
    using F = FieldSpec;
    static const QList<PartKind> kinds{
        {2, "frmTNS_manometr", "sqlTNS_bezp_vystroj_manometr", "mnuTNS_manometr_", "novy", {7755, 4020},
         "Manometr není osazen",
         {F{"man_vyr_cislo", "txtman_vyr_cislo", "Výrobní číslo:", F::Line, 50},
          F{"man_umisteni", "txtman_umisteni", "Umístění:", F::Combo, 0,
            {QStringLiteral("Na plášti TNS"), QStringLiteral("Na svazku TNS"), QStringLiteral("Na vstupním potrubí TNS"),
             QStringLiteral("Na výstupním potrubí TNS"), QStringLiteral("Na zdroji tlaku"), QStringLiteral("Dálkový přenos")},
            BoxRule::Text, 50},
          F{"man_trida_presnosti", "txtman_trida_presnosti", "Třída přesnosti [%]:", F::Combo, 0,
            {QStringLiteral("1"), QStringLiteral("1,6"), QStringLiteral("2,5"), QStringLiteral("4")}, BoxRule::RegionalNumber},
          F{"man_rozsah", "txtman_rozsah", "Rozsah manometru [MPa]:", F::Combo, 0,
            {QStringLiteral("0 - 0,25"), QStringLiteral("0 - 0,4"), QStringLiteral("0 - 0,6"), QStringLiteral("0 - 1"),
             QStringLiteral("0 - 1,6"), QStringLiteral("0 - 2,5"), QStringLiteral("0 - 4")},
            BoxRule::Text, 20},
          F{"man_prumer_pouzdra", "txtman_prumer_pouzdra", "Průměr pouzdra [mm]:", F::Combo, 0, numbers({60, 100, 160}),
            BoxRule::LeadingNumber, 0, true},
          F{"man_min_hodnota", "txtman_min_hodnota", "Označená min. hodnota [MPa]:", F::Line, 0, {}, BoxRule::RegionalNumber},
          F{"man_max_hodnota", "txtman_max_hodnota", "Označená max. hodnota [MPa]:", F::Line, 0, {}, BoxRule::RegionalNumber}},
         {{QStringLiteral("man_vyr_cislo"), QStringLiteral("není osazen")},
          {QStringLiteral("man_trida_presnosti"), QStringLiteral("0")},
          {QStringLiteral("man_prumer_pouzdra"), QStringLiteral("0")},
          {QStringLiteral("man_min_hodnota"), QStringLiteral("0")},
          {QStringLiteral("man_max_hodnota"), QStringLiteral("0")}},
         {"Nový manometr pro: ", "Opravit údaje manometru pro: ", "Smazat manometr pro: "},
         {QStringLiteral("man_vyr_cislo"), QStringLiteral("man_umisteni")},
         {{QStringLiteral("man_trida_presnosti"), QStringLiteral("0")},
          {QStringLiteral("man_prumer_pouzdra"), QStringLiteral("0")},
          {QStringLiteral("man_min_hodnota"), QStringLiteral("0")},
          {QStringLiteral("man_max_hodnota"), QStringLiteral("@pretlak")}}},
        {3, "frmTNS_odkalovaci", "sqlTNS_bezp_vystroj_odkalarm", "mnuTNS_odkalovaci_", "nova", {5925, 1680}, nullptr,
         {F{"odkalarm_dn", "txtodkalarm_dn", "DN odkalovací armatury:", F::Combo, 0,
            numbers({10, 15, 20, 25, 30, 40, 50, 60, 70, 80, 90, 100}), BoxRule::Text, 5},
          F{"odkalarm_pn", "txtodkalarm_pn", "PN odkalovací armatury:", F::Combo, 0, kPN, BoxRule::Text, 5}},
         {},
         {"Nová odkalovací armatura pro: ", "Opravit údaje odkalovací armatury pro: ", "Smazat odkalovací armaturu pro: "},
         {},
         {}},
        {4, "frmTNS_teplomer", "sqlTNS_bezp_vystroj_teplomer", "mnuTNS_teplomer_", "novy", {7095, 3765},
         "Teploměr není osazen",
         {F{"tepl_vyr_cislo_typ", "txttepl_vyr_cislo_typ", "Výrobní číslo:", F::Line, 50},
          F{"tepl_umisteni", "txttepl_umisteni", "Umístění:", F::Combo, 0,
            {QStringLiteral("V horní třetině pláště TNS"), QStringLiteral("Na plášti TNS"), QStringLiteral("Na svazku TNS"),
             QStringLiteral("Na vstupním potrubí TNS"), QStringLiteral("Na výstupním potrubí TNS"),
             QStringLiteral("Dálkový přenos")},
            BoxRule::Text, 50},
          F{"tepl_rozsah", "txttepl_rozsah", "Rozsah stupnice:", F::Combo, 0,
            {QStringLiteral("0 - 80"), QStringLiteral("0 - 90"), QStringLiteral("0 - 120"), QStringLiteral("0 - 200")},
            BoxRule::Text, 20},
          F{"tepl_max_hodnota", "txttepl_max_hodnota", "Označená max. hodnota:", F::Line, 0, {}, BoxRule::LeadingNumber, 0,
            true},
          F{"typ", "txttyp", "Typ teploměru:", F::Combo, 0,
            {QStringLiteral("Rtuťový"), QStringLiteral("Bimetalový"), QStringLiteral("Lihový"), QStringLiteral("Kapilárový"),
             QStringLiteral("Elektrický"), QStringLiteral("Odporový")},
            BoxRule::Text, 50}},
         {{QStringLiteral("tepl_vyr_cislo_typ"), QStringLiteral("není osazen")},
          {QStringLiteral("tepl_rozsah"), QStringLiteral("0")},
          {QStringLiteral("tepl_max_hodnota"), QStringLiteral("0")}},
         {"Nový teploměr pro: ", "Opravit údaje pro: ", "Smazat teploměr: "},
         {QStringLiteral("tepl_vyr_cislo_typ"), QStringLiteral("tepl_umisteni")},
         {{QStringLiteral("tepl_rozsah"), QStringLiteral("0")}, {QStringLiteral("tepl_max_hodnota"), QStringLiteral("0")}}},
        {5, "frmTNS_pojventil", "sqlTNS_bezp_vystroj_pojventil", "mnuTNS_pojistny_", "novy", {5865, 3960},
         "Pojistný ventil není osazen",
         {F{"pojvent_vyr_cislo", "txtpojvent_vyr_cislo", "Výrobní číslo:", F::Line, 30},
          F{"pojvent_umisteni", "txtpojvent_umisteni", "Umístění:", F::Combo, 0,
            {QStringLiteral("Na plášti TNS"), QStringLiteral("Na vstupním potrubí"), QStringLiteral("Na výstupním potrubí"),
             QStringLiteral("Na zdroji tlaku.")},
            BoxRule::Text, 50},
          F{"pojvent_otev_tlak", "txtpojvent_otev_tlak", "Otevírací tlak Po [MPa]", F::Line, 0, {}, BoxRule::RegionalNumber},
          F{"pojvent_dn", "txtpojvent_dn", "Jmenovitý průměr DN:", F::Combo, 0,
            numbers({10, 15, 20, 25, 30, 40, 50, 60, 70, 80}) + QStringList{QStringLiteral("1\""), QStringLiteral("1/2\"")},
            BoxRule::Text, 5, true},
          F{"pojvent_pn", "txtpojvent_pn", "Jmenovitý tlak PN:", F::Combo, 0, kPN, BoxRule::Text, 5, true},
          F{"pojvent_typ", "txtpojvent_typ", "Typ::", F::Combo, 0,
            {QStringLiteral("Pružinový"), QStringLiteral("Závažový"), QStringLiteral("Impulsní")}, BoxRule::Text, 50}},
         {{QStringLiteral("pojvent_vyr_cislo"), QStringLiteral("není osazen")},
          {QStringLiteral("pojvent_otev_tlak"), QStringLiteral("0")},
          {QStringLiteral("pojvent_dn"), QStringLiteral("0")},
          {QStringLiteral("pojvent_pn"), QStringLiteral("0")}},
         {"Nový pojistný ventil pro: ", "Opravit údaje pojistného ventilu pro: ", "Smazat pojistný ventil pro: "},
         {QStringLiteral("pojvent_vyr_cislo"), QStringLiteral("pojvent_umisteni")},
         {{QStringLiteral("pojvent_otev_tlak"), QStringLiteral("@pretlak")},
          {QStringLiteral("pojvent_dn"), QStringLiteral("0")},
          {QStringLiteral("pojvent_pn"), QStringLiteral("0")}}},
        {6, "frmTNS_hladinomer", "sqlTNS_bezp_vystroj_hladinomer", "mnuTNS_hladinomer_", "novy", {7005, 3195},
         "Hladinoměr není osazen",
         {F{"hladmer_vyr_cis_typ", "txthladmer_vyr_cis_typ", "Výrobní číslo:", F::Line, 30},
          F{"hladmer_umisteni", "txthladmer_umisteni", "Umístění:", F::Combo, 0,
            {QStringLiteral("Na plášti TNS"), QStringLiteral("Dálkový přenos")}, BoxRule::Text, 50},
          F{"hladmer_min_hlad", "txthladmer_min_hlad", "Označená min. hladina:", F::Combo, 0,
            {QStringLiteral("Ano"), QStringLiteral("Ne")}, BoxRule::Text, 8, true},
          F{"hladmer_max_hlad", "txthladmer_max_hlad", "Označená max. hladina:", F::Combo, 0,
            {QStringLiteral("Ano"), QStringLiteral("Ne")}, BoxRule::Text, 8, true},
          F{"typ", "txttyp", "Typ:", F::Combo, 0, {QStringLiteral("Přímý"), QStringLiteral("Dálkový")}, BoxRule::Text, 20}},
         {{QStringLiteral("hladmer_vyr_cis_typ"), QStringLiteral("není osazen")}},
         {"Nový hladinoměr pro: ", "Opravit údaje o hladinoměru pro: ", "Smazat hladinoměr pro: "},
         {QStringLiteral("hladmer_vyr_cis_typ"), QStringLiteral("hladmer_umisteni")},
         {}},
        {7, "frmTNS_uzaviraci", "sqlTNS_bezp_vystroj_uzavarm", "mnuTNS_uzaviraci_", "novy", {5715, 2160}, nullptr,
         {F{"uzavarm_umisteni", "txtuzavarm_umisteni", "Umístění:", F::Combo, 0,
            {QStringLiteral("Na vstupním potrubí TNS"), QStringLiteral("Na výstupním potrubí TNS")}, BoxRule::Text, 50},
          F{"uzavarm_dn", "txtuzavarm_dn", "DN uzavírací armatury:", F::Combo, 0,
            numbers({10, 15, 20, 25, 30, 40, 50, 60, 70, 80, 100}), BoxRule::Text, 5, true},
          F{"uzavarm_pn", "txtuzavarm_pn", "PN uzavírací armatury:", F::Combo, 0, kPN, BoxRule::Text, 5, true}},
         {},
         {"Nová uzavírací armatura pro: ", "Opravit údaje uzavírací armatury pro: ", "Smazat uzavírací armaturu pro: "},
         {QStringLiteral("uzavarm_umisteni")},
         {}},
        {8, "frmTNS_prislusenstvi", "sqlTNS_prislusenstvi", "mnuTNS_prislusenstvi_", "novy", {5925, 4170},
         "Příslušenství není osazeno",
         {F{"nazev", "Text1_0", "Název:", F::Line, 0, {}, BoxRule::Text, 50},
          F{"popis", "Text1_1", "Popis:", F::Plain, 0, {}, BoxRule::Text, 255}},
         {{QStringLiteral("nazev"), QStringLiteral("není osazeno")}},
         {"Nové přílušenství pro: ", "Opravit přílušenství pro: ", "Smazat přílušenství pro: "},
         {},
         {}},
    };
    return kinds;
}

// Searches the kinds by grid index, one after another. An index that matches no kind raises
// RuntimeError instead of returning a default.
const PartKind& partKind(int gridIndex)
{
    for (const PartKind& k : partKinds()) {
        if (k.grid == gridIndex)
            return k;
    }
    throw RuntimeError(data::errors::noCurrentRow, QStringLiteral("Unknown part kind."), QStringLiteral("vessels"));
}

// Makes one input control per field. The control's object name is the field's control name, which
// mnuTNS_smazat_Click relies on to find controls with findChild.
QWidget* makeControl(QWidget* parent, const FieldSpec& f)
{
    QWidget* control = nullptr;
    switch (f.kind) {
    case FieldSpec::Line: {
        auto* line = new QLineEdit(parent);
        // A maxLength of zero leaves QLineEdit's own default limit.
        if (f.maxLength > 0)
            line->setMaxLength(f.maxLength);
        control = line;
        break;
    }
    case FieldSpec::Combo: {
        auto* combo = new QComboBox(parent);
        // The items are added after the box is made editable, and then the edit text is cleared,
        // so a fresh dialog shows no item until a value is set.
        data::makeEditableAsTyped(combo);
        combo->addItems(f.items);
        combo->setEditText(QString());
        control = combo;
        break;
    }
    case FieldSpec::Plain: {
        auto* plain = new QPlainTextEdit(parent);
        // Tab moves to the next box instead of being typed into the text, and the height is fixed
        // at 1200 twips.
        plain->setTabChangesFocus(true);
        plain->setFixedHeight(twips::toPixels(1200));
        control = plain;
        break;
    }
    case FieldSpec::Check: control = new QCheckBox(parent); break;
    }
    control->setObjectName(QString::fromLatin1(f.control));
    return control;
}

// The caption of a part command: the action, the vessel, the space and its serial number.
QString partCaption(const char* action)
{
    // For a vessel named Boiler with a space named plášť and serial 123, the caption reads "Nový
    // manometr pro: Boiler - plášť, výr.č.123". A list with no current row leaves its piece empty.
    return QString::fromUtf8(action) + currentText(kTNS, "tns_nazev") + QStringLiteral(" - ") +
           currentText(kProstory, "tns_nazev") + QStringLiteral(", výr.č.") + currentText(kProstory, "tns_vyr_cislo");
}

// After a dialog: the register re-reads its vessel and returns to the space and the part row.
void refreshRegisterAfterPart(int gridIndex)
{
    // Only the register has part grids, so when the preparation window raised the command, nothing
    // is refreshed here.
    frmTNS_new* w = registerWindow();
    if (!w)
        return;
    // The part row is read before the vessel grid refreshes and is put back after them, so the
    // user stays on the same part row.
    const int partRow = w->grid(gridIndex)->Row();
    w->grdTNS()->Refresh();
    w->refreshKeepingSpace();
    editdialog::restoreGridRow(w->grid(gridIndex), partRow);
}

}  // namespace

VesselDialog::VesselDialog(const QString& formName, const QList<FieldSpec>& fields, const QString& notFittedCaption,
                           QWidget* parent)
    : EditDialog(formName, parent)
{
    // Callers own each dialog through a unique_ptr, so closing the dialog must not delete it.
    setAttribute(Qt::WA_DeleteOnClose, false);
    auto* grid = new QGridLayout(this);
    int row = 0;
    // When the kind has a not-fitted box, it takes the first row in the control column. The
    // accessory form gives it its own object name, and every other form uses chk_neni.
    if (!notFittedCaption.isEmpty()) {
        notFitted_ = new QCheckBox(notFittedCaption, this);
        notFitted_->setObjectName(formName == QLatin1String("frmTNS_prislusenstvi") ? QStringLiteral("chkPrislusenstvi_neni")
                                                                                   : QStringLiteral("chk_neni"));
        grid->addWidget(notFitted_, row++, 1);
        connect(notFitted_, &QCheckBox::clicked, this, [this] { notFitted_Click(); });
    }
    // Each field gives a right-aligned label in column 0 and its control in column 1, and
    // registers an edit box for its column. A multi-line box keeps its label at the top.
    for (const FieldSpec& f : fields) {
        QWidget* control = makeControl(this, f);
        auto* label = new QLabel(QString::fromUtf8(f.label), this);
        label->setBuddy(control);
        grid->addWidget(label, row, 0, f.kind == FieldSpec::Plain ? Qt::AlignRight | Qt::AlignTop : Qt::AlignRight);
        grid->addWidget(control, row++, 1);
        editdialog::EditBox box{QString::fromLatin1(f.column), control, QString::fromUtf8(f.label), f.cut, true};
        box.rule = f.rule;
        box.unwrittenWhenEmpty = f.unwrittenWhenEmpty;
        box.keptWhenNull = f.keptWhenNull;
        addBox(box);
    }
    // The control column takes the spare width, and the buttons span both columns below the last
    // field.
    grid->setColumnStretch(1, 1);
    grid->addLayout(makeButtons(), row, 0, 1, 2);
}

void VesselDialog::notFitted_Click()
{
    // Every box gets its not-fitted value, and QMap::value returns an empty string for unlisted
    // columns, so those boxes are cleared. For example, on the manometer the serial becomes "není
    // osazen", the location and range become empty, and the other four numbers become 0.
    for (const editdialog::EditBox& b : boxes())
        setBoxText(b.column, notFittedValues_.value(b.column));
    // Command1_Click(0) is then called at once, so the values are acted on without a further
    // button press.
    Command1_Click(0);
}

// An empty string lets the delete go ahead. The vessel record's refuseDelete shows the returned
// text instead when inspections name any of the vessel's spaces.
QString vesselDeleteRefusal(qint32 vessel)
{
    return countOf(kVesselInspections, vessel) > 0 ? kRefused : QString();
}

QString spaceDeleteRefusal(qint32 space)
{
    return countOf(kSpaceInspections, space) > 0 ? kRefused : QString();
}

namespace {

std::unique_ptr<VesselDialog> vesselDialog()
{
    using F = FieldSpec;
    // These are the name choices offered in the vessel name combo, built once and shared by every
    // vessel dialog.
    static const QStringList kinds{
        QStringLiteral("Vzdušník"), QStringLiteral("Boiler"), QStringLiteral("Expander"), QStringLiteral("Expanzní nádoba"),
        QStringLiteral("Tlaková láhev"), QStringLiteral("Sodobar"), QStringLiteral("Vzdušník kompresoru"),
        QStringLiteral("Zásobník P-B"), QStringLiteral("Zásobník LPG"), QStringLiteral("Vyvíječ páry"),
        QStringLiteral("Hasicí přístroj"), QStringLiteral("Protiproudý ohřívák (PPO)"),
        QStringLiteral("Ohřívák vody stojatý (OVS)"), QStringLiteral("Ohřívák vody ležatý (OVL)"),
        QStringLiteral("Stavebnicový výměník tepla (SVT-TV)"), QStringLiteral("Stavebnicový výměník tepla (SVT-TUV)"),
        QStringLiteral("Trubkový výměník"), QStringLiteral("Chemister"), QStringLiteral("Chladič")};
    auto d = std::make_unique<VesselDialog>(
        QStringLiteral("frmTNS_specifikace"),
        QList<FieldSpec>{F{"tns_nazev", "txttns_nazev", "Název TNS:", F::Combo, 0, kinds, BoxRule::Text, 50},
                         F{"tns_evidencni_cislo", "txttns_evidencni_cislo", "Evidenční číslo TNS:", F::Line, 20},
                         F{"tns_vyr_cislo", "txttns_vyr_cislo", "Výrobní číslo TNS:", F::Line, 30},
                         F{"umisteni", "txtumisteni", "Umístění:", F::Line, 50},
                         F{"vyrobce", "txtvyrobce", "Výrobce:", F::Line, 50},
                         F{"vyrazena", "txtVyrazena", "Vyřazena z provozu:", F::Check, 0, {}, BoxRule::Flag},
                         F{"mimo_provoz", "txtMimo_provoz", "Dlouhodobě mimo provoz:", F::Check, 0, {}, BoxRule::Flag},
                         F{"poznamka", "txtPoznamka", "Poznámky:", F::Plain}});
    d->resize(twips::toPixels(6500), twips::toPixels(5200));
    editdialog::EditRecord& r = d->record();
    r.handlerIdentity = QStringLiteral("frmTNS_specifikace.Command1_Click(Index As Integer)");
    r.command = kTNS;
    // The vessel list is read for the current centre. It is taken each time the lambda runs, not
    // when the dialog is built.
    r.arguments = [] { return QVariantList{Module1().aktualni_stredisko}; };
    // The centre is written only by an add: a saved vessel stays where it is.
    r.writeAddOnly = [](data::Recordset& rs) { rs.setField(QStringLiteral("id_strediska"), Module1().aktualni_stredisko); };
    // The preparation window's vessel grid is tried first, then the register's. The result is null
    // when neither window raised the command.
    r.grid = []() -> data::DataGrid* {
        if (frmTNS_pruvodce* p = preparationWindow())
            return p->grdTNS();
        frmTNS_new* w = registerWindow();
        return w ? w->grdTNS() : nullptr;
    };
    r.restoreRow = true;
    r.refuseDelete = [](const QVariant& key) { return vesselDeleteRefusal(key.toInt()); };
    // After the command, the vessel grid re-reads and grdTNS_RowColChange is called directly, as a
    // row change by the user would call it.
    r.refresh = [] {
        if (frmTNS_new* w = registerWindow()) {
            w->grdTNS()->Refresh();
            w->grdTNS_RowColChange();
        } else if (frmTNS_pruvodce* p = preparationWindow()) {
            p->grdTNS()->Refresh();
            p->grdTNS_RowColChange();
        }
    };
    return d;
}

std::unique_ptr<VesselDialog> spaceDialog()
{
    using F = FieldSpec;
    auto d = std::make_unique<VesselDialog>(
        QStringLiteral("frmTNS_prostor"),
        QList<FieldSpec>{
            F{"tns_nazev", "txttns_nazev", "Název tlakového prostoru TNS:", F::Combo, 0,
              {QStringLiteral("plášť"), QStringLiteral("svazek")}, BoxRule::Text, 50},
            F{"vyhrazeny", "chkvyhrazeny", "Vyhrazený prostor dle vyhl. č.18/79 Sb.:", F::Check, 0, {}, BoxRule::Flag},
            F{"tns_vyr_cislo", "txttns_vyr_cislo", "Výrobní číslo tlakového prostoru:", F::Line, 30},
            F{"tns_rok_vyroby", "txttns_rok_vyroby", "Rok výroby:", F::Line, 4},
            F{"tns_objem", "txttns_objem", "Objem [L]:", F::Line, 0, {}, BoxRule::Number, 0, true},
            F{"tns_max_prac_pretlak", "txttns_max_prac_pretlak", "Nejvyšší pracovní přetlak [MPa]:", F::Line, 0, {},
              BoxRule::Number, 0, true},
            // Filled after the working pressure: a Null keeps the proposed 1.5 times that.
            F{"tns_zkusebni_pretlak", "txttns_zkusebni_pretlak", "Zkušební přetlak [MPa]:", F::Line, 0, {},
              BoxRule::Number, 0, true, true},
            F{"tns_prac_latka", "txttns_prac_latka", "Pracovní látka:", F::Combo, 0,
              {QStringLiteral("Voda"), QStringLiteral("Vzduch"), QStringLiteral("Pára"), QStringLiteral("Dusík"),
               QStringLiteral("Chladivo")},
              BoxRule::Text, 50},
            F{"tns_max_prac_teplota", "txttns_max_prac_teplota", "Pracovní teplota min/max [°C]:", F::Line, 0, {},
              BoxRule::Text, 20, true}});
    // A raw pointer is kept for the lambdas, while the returned unique_ptr still owns the dialog.
    VesselDialog* dialog = d.get();
    // Every change of the working pressure proposes the test pressure.
    auto* pressure = qobject_cast<QLineEdit*>(d->box(QStringLiteral("tns_max_prac_pretlak")));
    // The dialog is the connection's context, so the connection ends with it. The proposal comes
    // from testPressureText for each new text of the working pressure.
    QObject::connect(pressure, &QLineEdit::textChanged, dialog, [dialog](const QString& text) {
        dialog->setBoxText(QStringLiteral("tns_zkusebni_pretlak"), testPressureText(text));
    });
    editdialog::EditRecord& r = d->record();
    r.handlerIdentity = QStringLiteral("frmTNS_prostor.Command1_Click(Index As Integer)");
    r.command = kProstory;
    // Spaces are read for the vessel id held in aktualni_specifikace.
    r.arguments = [] { return QVariantList{Module1().aktualni_specifikace.toInt()}; };
    // The vessel, the periods and the test dates are written only by an add.
    r.writeAddOnly = [dialog](data::Recordset& rs) {
        rs.setField(QStringLiteral("id_tns"), Module1().aktualni_specifikace.toInt());
        // A new space gets periods 1, 5, 5 and 9 for its four period columns, written as 16-bit
        // values.
        rs.setField(QStringLiteral("perioda_provoz"), qint16(1));
        rs.setField(QStringLiteral("perioda_vnitrni"), qint16(5));
        rs.setField(QStringLiteral("perioda_tesnost"), qint16(5));
        rs.setField(QStringLiteral("perioda_tlak"), qint16(9));
        // All four dates come from the year-of-manufacture box through newSpaceTestDate. A text it
        // rejects stops the add with error 13 before any date column is set.
        const std::optional<QDate> date = newSpaceTestDate(dialog->boxText(QStringLiteral("tns_rok_vyroby")));
        if (!date)
            throw RuntimeError(13, QStringLiteral("Type mismatch"), QStringLiteral("frmTNS_prostor"));
        for (const char* column : {"datum_1_tz", "datum_vnitrni", "datum_zkouska_tesnosti", "datum_tlakova_zkouska"})
            rs.setField(QString::fromLatin1(column), *date);
    };
    r.grid = []() -> data::DataGrid* {
        if (frmTNS_pruvodce* p = preparationWindow())
            return p->grdTNS_prostory();
        frmTNS_new* w = registerWindow();
        return w ? w->grdTNS_prostory() : nullptr;
    };
    r.restoreRow = true;
    r.moveLastAfterAdd = false;
    r.refuseDelete = [](const QVariant& key) { return spaceDeleteRefusal(key.toInt()); };
    // In the register, the vessel grid re-reads and refreshKeepingSpace keeps the selected space.
    // The preparation window refreshes through grdTNS_zmena.
    r.refresh = [] {
        if (frmTNS_new* w = registerWindow()) {
            w->grdTNS()->Refresh();
            w->refreshKeepingSpace();
        } else if (frmTNS_pruvodce* p = preparationWindow()) {
            p->grdTNS_zmena();
        }
    };
    return d;
}

}  // namespace

void mnuTNS_nova_Click()
{
    // The raising window's selection is taken before the dialog is built, so the current rows the
    // dialog reads are that window's.
    takeRegisterSelection();
    auto d = vesselDialog();
    VesselDialog* dialog = d.get();
    // A new vessel starts with the name of the vessel currently selected in the list. When there
    // is no current row, the name starts empty.
    editdialog::runEditCommand(QStringLiteral("frmMain.mnuTNS_nova_Click()"), *d, EditMode::Add,
                               QStringLiteral("Nová TNS"), [dialog] {
                                   dialog->setBoxText(QStringLiteral("tns_nazev"), currentText(kTNS, "tns_nazev"));
                               });
}

void mnuTNS_opravit_Click()
{
    takeRegisterSelection();
    auto d = vesselDialog();
    editdialog::runEditCommand(QStringLiteral("frmMain.mnuTNS_opravit_Click()"), *d, EditMode::Save,
                               QStringLiteral("Opravit údaje o TNS"));
}

void mnuTNS_smazat_Click()
{
    takeRegisterSelection();
    auto d = vesselDialog();
    // In the delete dialog, the retired and out-of-service flags and the notes are hidden, each
    // together with the label whose buddy it is.
    for (const char* name : {"txtVyrazena", "txtMimo_provoz", "txtPoznamka"}) {
        QWidget* hidden = d->findChild<QWidget*>(QString::fromLatin1(name));
        hidden->hide();
        for (QLabel* label : d->findChildren<QLabel*>()) {
            if (label->buddy() == hidden)
                label->hide();
        }
    }
    editdialog::runEditCommand(QStringLiteral("frmMain.mnuTNS_smazat_Click()"), *d, EditMode::Delete,
                               QStringLiteral("Smazat TNS"));
}

namespace {

// Shared by the three space commands. refreshParts, which is set for new and delete, has the
// register reload its part grids afterwards.
void runSpaceCommand(const QString& identity, EditMode mode, const QString& caption, bool refreshParts)
{
    runHandled(identity, [&] {
        takeRegisterSelection();
        // Without a current vessel, only a warning is shown and no dialog is built.
        if (Module1().aktualni_specifikace.toInt() == 0) {
            dialogs::MsgBox(kNoVessel, dialogs::vbExclamation);
            return;
        }
        auto d = spaceDialog();
        VesselDialog* dialog = d.get();
        // The title ends with the selected vessel's name; for example, "Nový prostor pro: Boiler".
        const QString title = caption + currentText(kTNS, "tns_nazev");
        // These starting values are passed to runEditCommand: the name "Plášť", the vessel's
        // serial number, zero for the numeric boxes, and the reserved-space flag set.
        editdialog::runEditCommand(identity, *d, mode, title, [dialog] {
            dialog->setBoxText(QStringLiteral("tns_nazev"), QStringLiteral("Plášť"));
            dialog->setBoxText(QStringLiteral("tns_vyr_cislo"), currentText(kTNS, "tns_vyr_cislo"));
            // Setting the working-pressure box fires its textChanged, which rewrites the test
            // pressure. The test pressure comes later in this list, so it ends as "0" as well.
            for (const char* column : {"tns_objem", "tns_max_prac_pretlak", "tns_zkusebni_pretlak", "tns_max_prac_teplota"})
                dialog->setBoxText(QString::fromLatin1(column), QStringLiteral("0"));
            dialog->setBoxText(QStringLiteral("vyhrazeny"), QStringLiteral("1"));
        });
        if (refreshParts) {
            if (frmTNS_new* w = registerWindow())
                w->grdTNS_bezp_vystroj_aktualizuj();
        }
    });
}

}  // namespace

void mnuTNS_prostor_novy_Click()
{
    runSpaceCommand(QStringLiteral("frmMain.mnuTNS_prostor_novy_Click()"), EditMode::Add,
                    QStringLiteral("Nový prostor pro: "), true);
}

void mnuTNS_prostor_opravit_Click()
{
    runSpaceCommand(QStringLiteral("frmMain.mnuTNS_prostor_opravit_Click()"), EditMode::Save,
                    QStringLiteral("Opravit údaje prostoru pro: "), false);
}

void mnuTNS_prostor_smazat_Click()
{
    runSpaceCommand(QStringLiteral("frmMain.mnuTNS_prostor_smazat_Click()"), EditMode::Delete,
                    QStringLiteral("Smazat prostor pro: "), true);
}

void runPartCommand(int gridIndex, PartCommand command)
{
    // The kind is looked up before runHandled is entered, because the handler identity is built
    // from it.
    const PartKind& kind = partKind(gridIndex);
    const char* suffix = command == PartCommand::New ? kind.newItem : command == PartCommand::Edit ? "opravit" : "smazat";
    // For example, grid 3 with New gives "frmMain.mnuTNS_odkalovaci_nova_Click()", the same item
    // name that partItems gives that menu item.
    const QString identity =
        QStringLiteral("frmMain.") + QString::fromLatin1(kind.itemStem) + QString::fromLatin1(suffix) + QStringLiteral("_Click()");
    runHandled(identity, [&] {
        takeRegisterSelection();
        // A part needs a current space; without one, only a warning appears.
        if (Module1().aktualni_prostor == 0) {
            dialogs::MsgBox(kNoSpace, dialogs::vbExclamation);
            return;
        }
        const QString commandName = QString::fromLatin1(kind.command);
        auto d = std::make_unique<VesselDialog>(QString::fromLatin1(kind.form), kind.fields,
                                                kind.notFittedCaption ? QString::fromUtf8(kind.notFittedCaption) : QString());
        d->resize(twips::toPixels(kind.clientTwips.width()), twips::toPixels(kind.clientTwips.height()));
        d->setNotFittedValues(kind.notFittedValues);
        editdialog::EditRecord& r = d->record();
        r.handlerIdentity = QString::fromLatin1(kind.form) + QStringLiteral(".Command1_Click(Index As Integer)");
        r.command = commandName;
        // Parts are read and added for the space id in aktualni_prostor.
        r.arguments = [] { return QVariantList{Module1().aktualni_prostor}; };
        // The space is written only by an add: an edited part stays where it is.
        r.writeAddOnly = [](data::Recordset& rs) { rs.setField(QStringLiteral("id_tns"), Module1().aktualni_prostor); };
        r.grid = [gridIndex]() -> data::DataGrid* {
            frmTNS_new* w = registerWindow();
            return w ? w->grid(gridIndex) : nullptr;
        };
        r.restoreRow = true;
        r.moveLastAfterAdd = false;
        r.refresh = [gridIndex] { refreshRegisterAfterPart(gridIndex); };

        VesselDialog* dialog = d.get();
        // The action index picks the caption from captions and selects the mode: 0 is add, 1 is
        // save and 2 is delete.
        const int action = command == PartCommand::New ? 0 : command == PartCommand::Edit ? 1 : 2;
        const EditMode mode = action == 0 ? EditMode::Add : action == 1 ? EditMode::Save : EditMode::Delete;
        // The not-fitted box starts unchecked and is offered only when adding.
        if (dialog->notFitted()) {
            dialog->notFitted()->setChecked(false);
            dialog->notFitted()->setVisible(mode == EditMode::Add);
        }
        const QString caption = partCaption(kind.captions[action]);
        editdialog::runEditCommand(identity, *dialog, mode, caption, [&kind, dialog, commandName] {
            if (Je_zaznam(commandName)) {
                // A new part starts from the typical values of the part selected in the grid.
                dialog->fillFromCurrentRow();
                // The columns in emptiedOnNew are then cleared. For four of the seven kinds these
                // are the serial number and the location; for the shut-off fitting, only the
                // location.
                for (const QString& column : kind.emptiedOnNew)
                    dialog->setBoxText(column, QString());
                return;
            }
            // When no part row is current, the kind's defaults are set, and "@pretlak" is replaced
            // by the current space's working pressure. For example, a manometer's marked maximum
            // and a safety valve's opening pressure both start at that pressure.
            for (auto it = kind.defaults.cbegin(); it != kind.defaults.cend(); ++it) {
                dialog->setBoxText(it.key(), it.value() == QLatin1String("@pretlak")
                                                 ? currentText(kProstory, "tns_max_prac_pretlak")
                                                 : it.value());
            }
        });
    });
}

// Gives three menu items per part kind, 21 in all. Each name is the stem plus the kind's new word,
// "opravit" or "smazat", and registerVessels gives each one a handler calling runPartCommand.
QList<PartItem> partItems()
{
    QList<PartItem> items;
    for (const PartKind& k : partKinds()) {
        const QString stem = QString::fromLatin1(k.itemStem);
        items.append({stem + QString::fromLatin1(k.newItem), k.grid, PartCommand::New});
        items.append({stem + QStringLiteral("opravit"), k.grid, PartCommand::Edit});
        items.append({stem + QStringLiteral("smazat"), k.grid, PartCommand::Delete});
    }
    return items;
}

}  // namespace vessels
