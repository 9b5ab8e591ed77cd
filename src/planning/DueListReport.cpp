/*
 * Builds and prints the RevizeNeprovedene report. rptRevizeNeprovedene lays out a report header
 * with the date, a page header with operator and centre blocks above the column captions, a detail
 * row of seven fields between vertical rules, and a closing line. fillDueListHeader fills the
 * header from the stored computation and the names of its operator and centre. printDueList reads
 * the rows, the stored choices and those names inside one readAtOneMoment call, then fills the
 * layout and shows it. A hook set by setDueListRowsReadHook runs between reading the rows and
 * reading the choices.
 */
#include "DueListReport.h"

#include "LayoutParts.h"
#include "PlanReports.h"
#include "core/catalogue/Catalogue.h"
#include "platform/CzechFormat.h"
#include "platform/widgets/DialogHooks.h"
#include "platform/data/Recordset.h"
#include "platform/report/RecordsetSnapshot.h"
#include "platform/report/ReportPreview.h"

namespace planning {

namespace {

using report::DataReport;
using report::ReportFont;
using report::ReportSection;
using report::SectionKind;

const QString kDueList = QStringLiteral("RevizeNeprovedene");
const QString kPageHeader = QStringLiteral("PageHeader");
const ReportFont& kReportFont = layout::reportFont();
const ReportFont kColumnCaption{QStringLiteral("Arial"), 8.25, true};
// Matches the width of both header rectangles and the last entry of kRules, so the table's right
// edge, its boxes and its closing line line up.
constexpr int kTableWidth = 9241;
// The table's rules, left to right.
constexpr int kRules[] = {0, 567, 1590, 3234, 4651, 6238, 7769, kTableWidth};

void label(ReportSection& s, const char* name, const QRect& rect, const QString& caption,
           const ReportFont& font = kReportFont, Qt::Alignment alignment = Qt::AlignLeft)
{
    layout::label(s, QString::fromLatin1(name), rect, caption, font, alignment);
}

void verticalRule(ReportSection& s, const QString& name, int left, int top, int height)
{
    layout::verticalRule(s, name, left, top, top + height);
}

// Left of the rule at 4422 is the operator block and right of it the centre block. Their captions
// are left empty here and set later by fillDueListHeader.
void addPageHeader(DataReport& r)
{
    ReportSection& ph = r.addSection(SectionKind::PageHeader, kPageHeader, 1533);
    const ReportFont block{QStringLiteral("Arial"), 9.75, true};
    ph.addRectangle(QStringLiteral("Shape2"), QRect(0, 57, 9241, 900));
    label(ph, "Label25", QRect(43, 170, 1440, 240), QStringLiteral("Provozovatel:"), block);
    label(ph, "Label26", QRect(4523, 170, 1440, 240), QStringLiteral("Středisko:"), block);
    verticalRule(ph, QStringLiteral("Line17"), 4422, 57, 915);
    label(ph, "lbl_p_nazev", QRect(1744, 170, 2550, 240), QString());
    label(ph, "lbl_p_adresa", QRect(1744, 397, 2550, 240), QString());
    label(ph, "lbl_p_psc", QRect(751, 624, 855, 240), QString(), kReportFont, Qt::AlignRight);
    label(ph, "lbl_p_mesto", QRect(1744, 624, 2550, 240), QString());
    label(ph, "lbl_s_nazev", QRect(6223, 170, 2415, 240), QString());
    label(ph, "lbl_s_adresa", QRect(6223, 416, 2415, 240), QString());
    label(ph, "lbl_s_psc", QRect(5302, 624, 855, 240), QString(), kReportFont, Qt::AlignRight);
    label(ph, "lbl_s_mesto", QRect(6223, 644, 2415, 240), QString());

    ph.addRectangle(QStringLiteral("Shape1"), QRect(0, 1077, 9241, 450));
    label(ph, "Label1", QRect(56, 1200, 570, 285), QStringLiteral("Měsíc"), kColumnCaption);
    label(ph, "Label2", QRect(624, 1200, 1020, 285), QStringLiteral("Evidenční č."), kColumnCaption);
    label(ph, "Label3", QRect(1647, 1200, 675, 285), QStringLiteral("Název"), kColumnCaption);
    label(ph, "Label4", QRect(3291, 1200, 1020, 285), QStringLiteral("Výr. číslo"), kColumnCaption);
    label(ph, "Label5", QRect(4709, 1200, 1200, 285), QStringLiteral("Provozovatel"), kColumnCaption);
    label(ph, "Label6", QRect(6296, 1200, 1200, 285), QStringLiteral("Středisko"), kColumnCaption);
    label(ph, "Label7", QRect(7826, 1191, 1200, 285), QStringLiteral("Druh revize"), kColumnCaption);
    // Only the six inner rules are drawn in the caption box, kRules[1] to kRules[6]; its outer
    // edges come from the Shape1 rectangle.
    const char* const captionRules[] = {"Line18", "Line16", "Line10", "Line15", "Line14", "Line13"};
    for (int i = 0; i < 6; ++i)
        verticalRule(ph, QString::fromLatin1(captionRules[i]), kRules[i + 1], 1077, 450);
}

void addDetail(DataReport& r)
{
    ReportSection& d = r.addSection(SectionKind::Detail, QStringLiteral("sqlRevizeNeprovedene_Detail"), 285);
    struct Field {
        const char* name;
        const char* column;
        int left;
        int width;
    };
    const Field fields[] = {{"txtMesic", "Mesic", 56, 570},
                            {"Text1", "tns_evidencni_cislo", 624, 963},
                            {"txttns_nazev", "tns_nazev", 1646, 1440},
                            {"txttns_vyr_cislo", "tns_vyr_cislo", 3290, 1440},
                            {"txtprovozovatelnazev", "provozovatel_nazev", 4708, 1440},
                            {"txtstrediskanazev", "strediska_nazev", 6295, 1440},
                            {"txtdruh", "druh", 7826, 1440}};
    for (const Field& f : fields)
        d.addField(QString::fromLatin1(f.name), QRect(f.left, 0, f.width, 240), QString::fromLatin1(f.column))
            .setFont(kReportFont);
    // All eight positions of kRules are drawn in each detail row, named Line21 to Line28, because
    // ++i makes the first name 1 + 20.
    int i = 0;
    for (const int left : kRules)
        verticalRule(d, QStringLiteral("Line%1").arg(++i + 20), left, 0, 285);
}

// A name missing from the map, or a null value, gives an empty caption.
QString field(const QVariantMap& names, const char* name)
{
    const QVariant v = names.value(QString::fromLatin1(name));
    return v.isNull() ? QString() : v.toString();
}

void setCaption(DataReport& r, const char* control, const QString& text)
{
    r.control(kPageHeader, QString::fromLatin1(control)).setCaption(text);
}

// Empty by default; printDueList calls it only once it has been set.
std::function<void()>& rowsReadHook()
{
    static std::function<void()> hook;
    return hook;
}

}  // namespace

DataReport rptRevizeNeprovedene()
{
    DataReport r = layout::newReport(QStringLiteral("rptRevizeNeprovedene"), QStringLiteral("Sestava"), 9270,
                                     QPageLayout::Portrait);
    ReportSection& rh = r.addSection(SectionKind::ReportHeader, QStringLiteral("ReportHeader"), 507);
    const ReportFont title{QStringLiteral("Arial"), 14.25, true};
    label(rh, "Label23", QRect(1587, 0, 3975, 450), QStringLiteral("Neprovedené revize k datu:"), title);
    label(rh, "lblDatum", QRect(5556, 0, 1935, 450), QString(), title);
    addPageHeader(r);
    addDetail(r);
    // The page footer has height 0, and the report footer's line at the top closes the table after
    // the last row.
    r.addSection(SectionKind::PageFooter, QStringLiteral("PageFooter"), 0);
    ReportSection& rf = r.addSection(SectionKind::ReportFooter, QStringLiteral("ReportFooter"), 360);
    rf.addLine(QStringLiteral("Line2"), QPoint(0, 0), QPoint(kTableWidth, 0));
    return r;
}

void fillDueListHeader(DataReport& r, const std::optional<DueListComputation>& computation, const QVariantMap& names)
{
    // A single space, not an empty text, is set where a caption has nothing to show.
    const QString blank = QStringLiteral(" ");
    // With no stored computation both ids count as 0, so the header shows all operators, all
    // centres and a blank date.
    const qint32 provozovatel = computation ? computation->provozovatel : 0;
    const qint32 stredisko = computation ? computation->stredisko : 0;
    r.control(QStringLiteral("ReportHeader"), QStringLiteral("lblDatum"))
        .setCaption(computation ? czech::formatDate(computation->horizon) : blank);
    // An operator id of 0 or less selects the all-operators wording with blank address lines;
    // otherwise the four fields come from names.
    if (provozovatel < 1) {
        setCaption(r, "lbl_p_nazev", QStringLiteral("všichni provozovatelé"));
        for (const char* c : {"lbl_p_adresa", "lbl_p_psc", "lbl_p_mesto"})
            setCaption(r, c, blank);
    } else {
        setCaption(r, "lbl_p_nazev", field(names, "pnazev"));
        setCaption(r, "lbl_p_adresa", field(names, "padresa"));
        setCaption(r, "lbl_p_psc", field(names, "ppsc"));
        setCaption(r, "lbl_p_mesto", field(names, "pmesto"));
    }
    // Any positive centre id shows the centre's fields; 0 or less gives the all-centres wording.
    if (stredisko > 0) {
        setCaption(r, "lbl_s_nazev", field(names, "snazev"));
        setCaption(r, "lbl_s_adresa", field(names, "sadresa"));
        setCaption(r, "lbl_s_psc", field(names, "spsc"));
        setCaption(r, "lbl_s_mesto", field(names, "smesto"));
    } else {
        setCaption(r, "lbl_s_nazev", QStringLiteral("všechna střediska"));
        for (const char* c : {"lbl_s_adresa", "lbl_s_psc", "lbl_s_mesto"})
            setCaption(r, c, blank);
    }
}

void setDueListRowsReadHook(std::function<void()> hook)
{
    rowsReadHook() = std::move(hook);
}

report::ReportPreview* printDueList()
{
    std::shared_ptr<data::Recordset> rows;
    std::optional<DueListComputation> computation;
    QVariantMap names;
    // The rows and the choices that head them are of one list, whatever another workstation
    // writes meanwhile.
    DE1().readAtOneMoment([&] {
        rows = DE1().recordsetFor(kDueList);
        rows->Requery();
        if (rowsReadHook())
            rowsReadHook()();
        computation = lastDueListComputation(DE1().connection());
        names = operatorAndCentre(computation ? computation->stredisko : 0,
                                  computation ? computation->provozovatel : 0);
    });

    DataReport r = rptRevizeNeprovedene();
    fillDueListHeader(r, computation, names);
    // The report is given a snapshot of the rows read above.
    r.setData(report::snapshotOf(rows.get()));
    // Both progress values are ignored; each call shows the same "tisk" message.
    r.setProgressHandler([](int, int) { dialogs::MsgBox(QStringLiteral("tisk"), dialogs::vbOKOnly); });
    return r.Show();
}

}  // namespace planning
