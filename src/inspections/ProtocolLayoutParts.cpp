/*
 * Builds the parts both protocol reports share, with every position in twips. protocolReport makes
 * the portrait report with its empty headers and the "firma" group section. firmaSection finds
 * that section again by name so protocolHeader can fill it. itemDetail and groupFooter add further
 * sections. heading, captionedField and footerText place single controls into whatever section
 * they are given.
 */
#include "ProtocolLayoutParts.h"

namespace inspections::protocol {

using report::SectionKind;

report::DataReport protocolReport(const QString& name, const QString& title)
{
    report::DataReport r(name);
    r.setCaption(title);
    r.setReportWidth(kReportWidth);
    r.setFont(kBody);
    r.setUpPage(QPageLayout::Portrait);
    r.addSection(SectionKind::ReportHeader, QStringLiteral("ReportHeader"), 0);
    r.addSection(SectionKind::PageHeader, QStringLiteral("PageHeader"), 0);

    // Within the 3285-twip section, the firm lines stand 227 twips apart at 0, 227 and 454. The
    // ICO label is at 680 and the centred title at 1020, above protocolHeader's rows, which start
    // at 1587.
    report::ReportSection& f = r.addSection(SectionKind::GroupHeader, QStringLiteral("firma"), 3285);
    f.addField(QStringLiteral("nazev"), QRect(0, 0, 4876, kLine), QStringLiteral("nazev")).setFont(kBold);
    f.addField(QStringLiteral("adresa"), QRect(0, 227, 4876, kLine), QStringLiteral("adresa"));
    f.addField(QStringLiteral("psc_mesto"), QRect(0, 454, 4876, kLine), QStringLiteral("psc_mesto"));
    f.addLabel(QStringLiteral("lblIco"), QRect(0, 680, 4876, kLine), QStringLiteral("ICO"));
    f.addLabel(QStringLiteral("lblTitulek"), QRect(0, 1020, 8955, 345), title)
        .setFont(kTitle)
        .setAlignment(Qt::AlignHCenter);
    return r;
}

// The section is found by name, so it exists only in a report made by protocolReport.
report::ReportSection& firmaSection(report::DataReport& r) { return r.section(QStringLiteral("firma")); }

void captionedField(report::ReportSection& s, const QString& caption, const QString& field, int top, int valueLeft,
                    int valueWidth, int height)
{
    // The caption ends kGap short of the value. For valueLeft 1814 it spans 0 to 1754, and for
    // 7370 it spans 5556 to 7310.
    constexpr int kCaptionWidth = 1814;
    constexpr int kGap = 60;
    s.addLabel(QStringLiteral("lbl_") + field, QRect(valueLeft - kCaptionWidth, top, kCaptionWidth - kGap, kLine), caption)
        .setAlignment(Qt::AlignRight)
        .setWordWrap(false);
    report::ReportControl& value = s.addField(field, QRect(valueLeft, top, valueWidth, height), field);
    value.setFont(kBold);
    // Fields named datum… show day.month.year without leading zeros.
    if (field.startsWith(QStringLiteral("datum")))
        value.setFormat(QStringLiteral("d.M.yyyy"));
}

void protocolHeader(report::ReportSection& s, int orderTop, int orderWidth, int reportNumberLeft)
{
    // The left and right columns share rows 227 twips apart (1587, 1814, 2041). The headings sit
    // at 2834–2835 and Line1 at 3175, all inside the 3285-twip firma section.
    constexpr int kLeft = 1814, kWidth = 3300, kRight = 7370, kRightWidth = 1645;
    captionedField(s, QStringLiteral("Provozovatel:"), QStringLiteral("provozovatel"), 1587, kLeft, kWidth);
    captionedField(s, QStringLiteral("Středisko:"), QStringLiteral("stredisko"), 1814, kLeft, kWidth);
    captionedField(s, QStringLiteral("Osoba zodpovědná:"), QStringLiteral("osoba_zodp"), 2041, kLeft, kWidth);
    captionedField(s, QStringLiteral("Číslo pracov. příkazu: "), QStringLiteral("prac_prikaz"), orderTop, kLeft,
                   orderWidth, 2 * kLine);
    captionedField(s, QStringLiteral("Datum vystavení:"), QStringLiteral("datum_vystaveni"), 1587, kRight, kRightWidth);
    captionedField(s, QStringLiteral("Objednávka: "), QStringLiteral("objednavka"), 1814, kRight, kRightWidth);
    // The first and the last heading stand a twip higher.
    const bool numberLast = reportNumberLeft == kRight;
    // Each heading's left edge and width match the field of the same column in itemDetail, so
    // headings stand over their values.
    heading(s, QStringLiteral("lblPolozka"), QStringLiteral("Položka ceníku"), 0, 2834, 1134);
    heading(s, QStringLiteral("lblUkon"), QStringLiteral("Úkon"), 1134, 2835, 1701);
    heading(s, QStringLiteral("lblEvid"), QStringLiteral("Evid. číslo"), 2835, 2835, 793);
    heading(s, QStringLiteral("lblNazev"), QStringLiteral("Název TNS"), 3628, 2835, 1701);
    heading(s, QStringLiteral("lblVyrCislo"), QStringLiteral("Výr.č. TNS"), 5329, 2835, 1021);
    heading(s, QStringLiteral("lblCisloRev"), QStringLiteral("Číslo rev. zpr."), reportNumberLeft, numberLast ? 2834 : 2835,
            1120);
    s.addLine(QStringLiteral("Line1"), QPoint(0, 3175), QPoint(9000, 3175));
}

void heading(report::ReportSection& s, const QString& name, const QString& caption, int left, int top, int width)
{
    s.addLabel(name, QRect(left, top, width, kLine), caption).setWordWrap(false);
}

report::ReportSection& itemDetail(report::DataReport& r, int reportNumberLeft)
{
    // The detail height is one text line (kLine), and each field binds to the field of its own
    // name.
    report::ReportSection& d =
        r.addSection(SectionKind::Detail, QStringLiteral("sqlZjistovaci_protokol_revize_Detail"), 225);
    const auto field = [&d](const char* name, int left, int width) {
        d.addField(QString::fromLatin1(name), QRect(left, 0, width, kLine), QString::fromLatin1(name));
    };
    field("cenik_kod", 0, 1134);
    field("ukon", 1134, 1701);
    field("evid_cislo_tns", 2835, 793);
    field("nazev_tns", 3628, 1701);
    field("vyr_cislo_tns", 5329, 1021);
    // reportNumberLeft must match the value given to protocolHeader, or this field leaves its
    // heading.
    field("cislo_rev_zpravy", reportNumberLeft, 1120);
    return d;
}

report::ReportSection& groupFooter(report::DataReport& r)
{
    report::ReportSection& g =
        r.addSection(SectionKind::GroupFooter, QStringLiteral("sqlZjistovaci_protokol_report_Footer"), 840);
    // Line2 spans the full kReportWidth of 9015, while the header's Line1 ends at 9000.
    g.addLine(QStringLiteral("Line2"), QPoint(0, 120), QPoint(9015, 120));
    return g;
}

void footerText(report::ReportSection& s, const QString& name, const QString& caption, int left, int top, int width)
{
    // Unlike heading, no word-wrap setting is made here.
    s.addLabel(name, QRect(left, top, width, kLine), caption);
}

}  // namespace inspections::protocol
