/*
 * Builds the shared pieces of printed lists. text places a label with a font. portraitReport
 * starts an empty portrait report with the body font and the given width. The two vessel functions
 * lay out a three-column list: the titles go into a caller's page header at a chosen top, and the
 * body adds the detail, page footer and report footer sections. The detail fields start at the
 * same left edges as the titles (0, 3231, 5329), so each value sits under its title.
 */
#include "DocumentLayout.h"

namespace documents {

report::ReportControl& text(report::ReportSection& s, const QString& name, int x, int y, int w, int h,
                            const QString& caption, const report::ReportFont& font)
{
    // Returns the added control so callers can chain further settings such as alignment or word
    // wrap.
    return s.addLabel(name, QRect(x, y, w, h), caption).setFont(font);
}

report::DataReport portraitReport(const QString& name, const QString& caption, int width)
{
    report::DataReport r(name);
    r.setCaption(caption);
    r.setReportWidth(width);
    r.setFont(kBody);
    r.setUpPage(QPageLayout::Portrait);
    return r;
}

void addVesselColumnTitles(report::ReportSection& ph, int top)
{
    text(ph, QStringLiteral("lblNazevTNS"), 0, top, 3180, 255, QStringLiteral("Název TNS"), kBold);
    text(ph, QStringLiteral("lblUmisteni"), 3231, top, 2025, 255, QStringLiteral("Umístění"), kBold);
    text(ph, QStringLiteral("lblCislo"), 5329, top, 2865, 255, QStringLiteral("Výrobní / evidenční číslo "), kBold);
    // The rule lies 312 units under the titles' top, below their 255-unit height, across the
    // list's full 8200-unit width.
    ph.addLine(QStringLiteral("linHlavicka"), QPoint(0, top + 312), QPoint(8200, top + 312));
}

void addVesselListBody(report::DataReport& r)
{
    using report::SectionKind;
    report::ReportSection& d = r.addSection(SectionKind::Detail, QStringLiteral("Detail"), 279);
    // Word wrap is off so each vessel keeps to one line of the 279-unit detail section.
    d.addField(QStringLiteral("txtNazev"), QRect(0, 0, 3165, 255), QStringLiteral("tns_nazev")).setWordWrap(false);
    d.addField(QStringLiteral("txtUmisteni"), QRect(3231, 0, 2040, 255), QStringLiteral("umisteni")).setWordWrap(false);
    d.addField(QStringLiteral("txtCislo"), QRect(5329, 0, 2865, 255), QStringLiteral("vyr_ev_cislo")).setWordWrap(false);

    report::ReportSection& pf = r.addSection(SectionKind::PageFooter, QStringLiteral("PageFooter"), 405);
    text(pf, QStringLiteral("lblStrana"), 3628, 113, 600, 255, QStringLiteral("Strana"));
    // The page number centred between "Strana" and "z", so that the line reads with single gaps.
    text(pf, QStringLiteral("lblCisloStrany"), 4252, 113, 320, 255, QStringLiteral("%p")).setAlignment(Qt::AlignHCenter);
    text(pf, QStringLiteral("lblZ"), 4592, 113, 170, 255, QStringLiteral("z"));
    // "%p" and "%P" stand for the current page and the page count, so the footer reads e.g.
    // "Strana 2 z 5".
    text(pf, QStringLiteral("lblPocetStran"), 4762, 113, 400, 255, QStringLiteral("%P"));

    report::ReportSection& rf = r.addSection(SectionKind::ReportFooter, QStringLiteral("ReportFooter"), 276);
    // The closing rule matches the header rule's 8200 width. The note ends almost flush with it
    // (6917 + 1275 = 8192).
    rf.addLine(QStringLiteral("linKonec"), QPoint(0, 0), QPoint(8200, 0));
    text(rf, QStringLiteral("lblKonec"), 6917, 0, 1275, 255, QStringLiteral("Konec seznamu"), kTiny).setWordWrap(false);
}

}  // namespace documents
