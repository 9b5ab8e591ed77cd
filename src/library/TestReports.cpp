/*
 * Builds the layouts of four test printouts as DataReport objects. testReport applies the settings
 * they share, label and field add one control each with its font and alignment, and
 * addQuestionLine places the numbered question line that opens every detail section. questionSheet
 * draws both question sheets from one layout; SheetPlaces supplies the title, the section heights
 * and the footer offset. The answer key and the evaluation reuse the question line and add their
 * own answer controls. Every report adds report header, page header, detail, page footer and
 * report footer, in that order.
 */
#include "TestReports.h"


namespace library {

namespace {

using report::DataReport;
using report::ReportFont;
using report::ReportSection;
using report::SectionKind;

const QString kTimes = QStringLiteral("Times New Roman");
// The report-wide default font set by testReport; every control below overrides it with one of the
// Times fonts.
const ReportFont kReportFont{QStringLiteral("Arial"), 8.25};
const ReportFont kText{kTimes, 9.75};
const ReportFont kTextBold{kTimes, 9.75, true};
const ReportFont kFooter{kTimes, 8.25};

// Shared by all four reports: the name, the caption, the width in twips, the default font and a
// portrait page.
DataReport testReport(const QString& name, const QString& caption, int width)
{
    DataReport r(name);
    r.setCaption(caption);
    r.setReportWidth(width);
    r.setFont(kReportFont);
    r.setUpPage(QPageLayout::Portrait);
    return r;
}

void label(ReportSection& s, const char* name, const QRect& rect, const QString& caption, const ReportFont& font,
           Qt::Alignment alignment = Qt::AlignLeft)
{
    s.addLabel(QString::fromLatin1(name), rect, caption).setFont(font).setAlignment(alignment);
}

// Binds the control to dataField and lets it grow with its text, so a long question or answer does
// not get cut to its box.
void field(ReportSection& s, const char* name, const QRect& rect, const char* dataField, const ReportFont& font,
           Qt::Alignment alignment = Qt::AlignLeft)
{
    s.addField(QString::fromLatin1(name), rect, QString::fromLatin1(dataField))
        .setFont(font)
        .setAlignment(alignment)
        .setCanGrow(true);
}

// The number, ")" and the question in bold: the first line of every printout's detail.
void addQuestionLine(ReportSection& d)
{
    // Added directly rather than through field(), so the number, unlike the question, is not set
    // to grow.
    d.addField(QStringLiteral("txtcislo"), QRect(0, 0, 570, 240), QStringLiteral("cislo"))
        .setFont(kTextBold)
        .setAlignment(Qt::AlignRight);
    // The bracket starts at 567 and so overlaps the number's box (0 to 570) by 3 twips; the
    // question then starts at 794, just past the bracket's end at 792.
    label(d, "Label4", QRect(567, 0, 225, 285), QStringLiteral(")"), kText);
    field(d, "txtotazka", QRect(794, 0, 7937, 240), "otazka", kTextBold);
}

// The page footer's controls differ between the two sheets only in their offset.
struct SheetPlaces {
    // A UTF-8 C string, converted with fromUtf8 when the title label is made.
    const char* title;
    int detailHeight;
    int footerHeight;
    // Added to both x and y of every footer control; with 57, Label12 moves from (567, 964) to
    // (624, 1021).
    int shift;                      // twips right and down
    Qt::Alignment signatureDots;    // Label10
};

DataReport questionSheet(const QString& name, const SheetPlaces& p)
{
    // Both sheets are 9014 twips wide; only the SheetPlaces values tell them apart.
    DataReport r = testReport(name, QStringLiteral("Testové otázky"), 9014);
    ReportSection& header = r.addSection(SectionKind::ReportHeader, QStringLiteral("Section4"), 675);
    label(header, "Label5", QRect(0, 0, 8955, 390), QString::fromUtf8(p.title), ReportFont{kTimes, 12, true},
          Qt::AlignHCenter);
    // The page header has height 0 and no controls.
    r.addSection(SectionKind::PageHeader, QStringLiteral("Section2"), 0);
    ReportSection& d = r.addSection(SectionKind::Detail, QStringLiteral("Section1"), p.detailHeight);
    addQuestionLine(d);
    // Three answer rows follow the question about 284 twips apart (284, 568, 851), with the letter
    // at x 1134 and its text at 1418.
    label(d, "Label1", QRect(1134, 284, 270, 240), QStringLiteral("a)"), kText);
    field(d, "txtodpoved1", QRect(1418, 284, 7305, 240), "odpoved1", kText);
    label(d, "Label2", QRect(1134, 568, 225, 240), QStringLiteral("b)"), kText);
    field(d, "txtodpoved2", QRect(1418, 568, 7305, 240), "odpoved2", kText);
    label(d, "Label3", QRect(1134, 851, 225, 240), QStringLiteral("c)"), kText);
    field(d, "txtodpoved3", QRect(1418, 851, 7305, 240), "odpoved3", kText);
    ReportSection& f = r.addSection(SectionKind::PageFooter, QStringLiteral("Section3"), p.footerHeight);
    const int s = p.shift;
    // A line of 37 dots above "Datum zkoušky", and further right a line of 53 dots (Label10) above
    // "Zkoušená osoba"; only the 53 dots take their alignment from SheetPlaces.
    label(f, "Label12", QRect(567 + s, 964 + s, 2160, 225), QString(37, QLatin1Char('.')), kFooter, Qt::AlignHCenter);
    label(f, "Label13", QRect(170 + s, 1190 + s, 2895, 225), QStringLiteral("Datum zkoušky"), kFooter, Qt::AlignHCenter);
    label(f, "Label7", QRect(3572 + s, 1134 + s, 570, 270), QStringLiteral("strana"), kFooter, Qt::AlignRight);
    label(f, "Label6", QRect(4252 + s, 1134 + s, 285, 270), QStringLiteral("%p"), kFooter);
    label(f, "Label9", QRect(4536 + s, 1134 + s, 165, 270), QStringLiteral("z"), kFooter);
    label(f, "Label8", QRect(4706 + s, 1134 + s, 405, 270), QStringLiteral("%P"), kFooter);
    label(f, "Label10", QRect(5896 + s, 964 + s, 2895, 225), QString(53, QLatin1Char('.')), kFooter, p.signatureDots);
    label(f, "Label11", QRect(5896 + s, 1190 + s, 2895, 225), QStringLiteral("Zkoušená osoba"), kFooter,
          Qt::AlignHCenter);
    r.addSection(SectionKind::ReportFooter, QStringLiteral("Section5"), 0);
    return r;
}

}  // namespace

// Inspectors' sheet: a 1290-twip detail, a 1472-twip footer shifted 57 twips, and right-aligned
// signature dots.
DataReport rptTestyOtazky_revizaci()
{
    return questionSheet(QStringLiteral("rptTestyOtázky_revizaci"),
                         {"TEST PRO REVIZNÍ TECHNIKY TNS", 1290, 1472, 57, Qt::AlignRight});
}

DataReport rptTestyOtazky_obsluhy()
{
    // Staff sheet: a 1320-twip detail, a 1415-twip footer with no shift, and centred signature
    // dots.
    return questionSheet(QStringLiteral("rptTestyOtázky_obsluhy"),
                         {"TEST PRO OBSLUHY TNS", 1320, 1415, 0, Qt::AlignHCenter});
}

// Answer key: under each question only the letter of the right answer, taken from the field
// spravna.
DataReport rptTestyOdpovedi()
{
    DataReport r = testReport(QStringLiteral("rptTestyOdpovědi"), QStringLiteral("Testové otázky - odpovědi"), 9000);
    ReportSection& header = r.addSection(SectionKind::ReportHeader, QStringLiteral("Section4"), 495);
    label(header, "Label3", QRect(113, 0, 8788, 454), QStringLiteral("Správné odpovědi"), ReportFont{kTimes, 14.25, true},
          Qt::AlignHCenter);
    r.addSection(SectionKind::PageHeader, QStringLiteral("Section2"), 0);
    ReportSection& d = r.addSection(SectionKind::Detail, QStringLiteral("Section1"), 585);
    addQuestionLine(d);
    // The letter starts where the question's first line ends, so a question that grows pushes it down.
    field(d, "txtodpoved1", QRect(1814, 240, 345, 345), "spravna", kText, Qt::AlignRight);
    // The letter's box ends at 2159 and the bracket starts at 2154, so the two touch.
    label(d, "Label1", QRect(2154, 240, 180, 285), QStringLiteral(")"), kText);
    r.addSection(SectionKind::PageFooter, QStringLiteral("Section3"), 0);
    r.addSection(SectionKind::ReportFooter, QStringLiteral("Section5"), 360);
    return r;
}

// Evaluation: for each question the right answer (spravna) and the one chosen (vybrana), both
// bold.
DataReport rptTestyZkouseni()
{
    DataReport r = testReport(QStringLiteral("rptTestyZkoušení"), QStringLiteral("Testové otázky"), 8790);
    ReportSection& header = r.addSection(SectionKind::ReportHeader, QStringLiteral("Section4"), 765);
    label(header, "Label5", QRect(3231, 57, 3345, 510), QStringLiteral("Vyhodnocení testu"),
          ReportFont{kTimes, 15.75, true}, Qt::AlignHCenter);
    r.addSection(SectionKind::PageHeader, QStringLiteral("Section2"), 0);
    ReportSection& d = r.addSection(SectionKind::Detail, QStringLiteral("Section1"), 1050);
    addQuestionLine(d);
    // Both captions are right-aligned and end near x 2834, so they line up against the answers
    // starting at 3118.
    label(d, "Label2", QRect(794, 340, 2040, 240), QStringLiteral("Správná odpověď:"), kText, Qt::AlignRight);
    field(d, "txtodpoved2", QRect(3118, 340, 1021, 240), "spravna", kTextBold);
    label(d, "Label1", QRect(1077, 623, 1755, 240), QStringLiteral("Odpovězeno:"), kText, Qt::AlignRight);
    field(d, "txtodpoved1", QRect(3118, 623, 1020, 240), "vybrana", kTextBold);
    r.addSection(SectionKind::PageFooter, QStringLiteral("Section3"), 0);
    r.addSection(SectionKind::ReportFooter, QStringLiteral("Section5"), 360);
    return r;
}

}  // namespace library
