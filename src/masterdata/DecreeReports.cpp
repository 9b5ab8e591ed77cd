/*
 * Builds the three empty report layouts of the appointment decree: the decree itself, annex 1
 * listing the vessels, and annex 2 with the periods of inspections and tests. Each function starts
 * from documents::portraitReport, adds named sections, and places fixed labels and bound fields at
 * explicit coordinates in the report's own units. The layouts carry no data. printDecree sets each
 * one's data and fills annex 1's two header labels before showing it, so the names it looks up
 * (PageHeader, Label3 and Label7) must stay as they are.
 */
#include "DecreeReports.h"

#include "core/DocumentLayout.h"

namespace masterdata {

namespace {

using report::DataReport;
using report::ReportFont;
using report::ReportSection;
using report::SectionKind;
using namespace documents;

// Fonts local to these layouts, given as family, point size and an optional bold flag. kTitle
// heads the decree and kAnnexTitle the two annexes.
const ReportFont kTitle{QStringLiteral("Arial"), 14, true};
const ReportFont kAnnexTitle{QStringLiteral("Arial"), 9, true};
const ReportFont kHeading{QStringLiteral("Arial"), 12, true};
const ReportFont kSmall{QStringLiteral("Arial"), 9};
const ReportFont kSmallBold{QStringLiteral("Arial"), 9, true};


}  // namespace

// The trailing space is part of the caption. The decree prints it at 14 pt and both annexes at 9
// pt, each centred across its title label.
QString decreeTitle()
{
    return QStringLiteral("Zodpovědnost za bezpečný a hospodárný provoz tlakových nádob stabilních ");
}

DataReport rptJmen_dekret_osoby_zodp1()
{
    // 8925 is the report width. The title label starts at 57 and is 8520 wide, so it ends at 8577,
    // inside that width.
    DataReport r = portraitReport(QStringLiteral("rptJmen_dekret_osoby_zodp1"),
                                  QStringLiteral("Jmenovací dekret"), 8925);
    // A single Detail section, 13039 high, holds the whole decree page.
    ReportSection& d = r.addSection(SectionKind::Detail, QStringLiteral("Detail"), 13039);
    text(d, QStringLiteral("lblTitul"), 57, 0, 8520, 680, decreeTitle(), kTitle).setAlignment(Qt::AlignHCenter);
    text(d, QStringLiteral("lblJmeno"), 1361, 1360, 1400, 255, QStringLiteral("Jméno:"));
    // The decree's two bound controls: txtJmeno shows zodp_jmeno_prijmeni and txtFunkce shows the
    // rc column of the centre row, both in bold. Everything else on the page is fixed text.
    d.addField(QStringLiteral("txtJmeno"), QRect(2835, 1360, 4650, 255), QStringLiteral("zodp_jmeno_prijmeni")).setFont(kBold);
    text(d, QStringLiteral("lblFunkce"), 1361, 1701, 1400, 255, QStringLiteral("Funkce:"));
    d.addField(QStringLiteral("txtFunkce"), QRect(2835, 1701, 4650, 255), QStringLiteral("rc")).setFont(kBold);
    text(d, QStringLiteral("lblNaZaklade"), 567, 2324, 7440, 510,
         QStringLiteral("Na základě čl.3b) přílohy ČSN 69 0012 \" Tlakové nádoby stabilní. Provozní požadavky\", Vám"));
    text(d, QStringLiteral("lblUkladam"), 3422, 3301, 2000, 300, QStringLiteral("u k l á d á m"), kHeading)
        .setAlignment(Qt::AlignHCenter);
    text(d, QStringLiteral("lblZodpovednost"), 283, 3798, 8295, 1335,
         QStringLiteral("zodpovědnost za bezpečný a hospodárný provoz všech tlakových nádob stabilních dle vyhlášky "
                        "ČÚBP  č.18/1979 Sb. a dle ČSN 69 0010 na Vašem úseku , které máte v souvislosti se svým "
                        "pracovním zařazením ve správě. Vaše povinnosti vyplývají z čl. 4 přílohy ČSN 69 0012. Kromě "
                        "plnění úkolů , stanovených Vám pracovní smlouvou a platnými předpisy jste dále povinen :"));
    text(d, QStringLiteral("lblA"), 284, 5213, 8265, 300,
         QStringLiteral("a) sledovat provoz nádob z hlediska bezpečnosti , spolehlivosti a hospodárnosti"));
    text(d, QStringLiteral("lblB"), 284, 5553, 8295, 735,
         QStringLiteral("b) do provozu nepřipustit nádoby bez předepsané dokumentace, bezpečnostní výstroje, jakož i "
                        "nádoby, u nichž nebyly provedeny předepsané revize a zkoušky nebo o nichž je známo, že by "
                        "mohly ohrozit bezpečnost provozu nebo zdraví a život pracovníků popř. životní prostředí"));
    text(d, QStringLiteral("lblC"), 284, 6316, 8250, 300,
         QStringLiteral("c) hlásit všechny změny na nádobách reviznímu technikovi"));
    text(d, QStringLiteral("lblD"), 284, 6687, 8265, 600,
         QStringLiteral("d) sledovat a podle potřeby provádět opatření, aby nádoby byly náležitě obsluhovány, "
                        "udržovány, přezkušovány a kontrolovány včetně bezpečnostní výstroje"));
    text(d, QStringLiteral("lblE"), 284, 7311, 8265, 600,
         QStringLiteral("e) ve spolupráci s revizním technikem vypracovat plán provádění revizí a zajistit přípravu "
                        "nádob k revizím , kontrolním prohlídkám a zkouškám"));
    text(d, QStringLiteral("lblF"), 284, 7935, 8250, 300, QStringLiteral("f) dbát pokynů revizního technika"));
    text(d, QStringLiteral("lblVsechnyTNS"), 287, 8467, 8295, 510,
         QStringLiteral("Všechny TNS na Vašem útvaru jste povinen před uvedením do provozu přihlásit písemně do "
                        "evidence reviznímu technikovi."));
    // Signature block: each dotted line (kDots, 30 dots) sits above its caption. For example, the
    // date's dots are at top 10084 and "Datum" at 10369.
    text(d, QStringLiteral("lblTeckyDatum"), 797, 10084, 2200, 255, kDots, kSmall);
    text(d, QStringLiteral("lblTeckyReditel"), 5792, 10084, 2200, 255, kDots, kSmall);
    text(d, QStringLiteral("lblDatum"), 1262, 10369, 1200, 255, QStringLiteral("Datum"), kSmall);
    text(d, QStringLiteral("lblRazitko"), 5852, 10399, 2000, 255, QStringLiteral("Razítko a podpis"), kSmall);
    text(d, QStringLiteral("lblReditele"), 5837, 10669, 2000, 255, QStringLiteral("ředitele"), kSmall);
    text(d, QStringLiteral("lblPrevzal"), 602, 11479, 1200, 255, QStringLiteral("Převzal dne:"), kSmall);
    text(d, QStringLiteral("lblTeckyPrevzal"), 1817, 11509, 2200, 255, kDots, kSmall);
    text(d, QStringLiteral("lblOsobaZodp"), 4847, 11464, 1550, 255, QStringLiteral("Osoba zodpovědná: "), kTiny);
    text(d, QStringLiteral("lblTeckyOsoba"), 6407, 11464, 2200, 255, kDots, kSmall);
    // The foot carries the distribution list and references to annex 1 and annex 2, the two
    // layouts that printDecree shows alongside the decree.
    text(d, QStringLiteral("lblRozdelovnik"), 542, 12514, 1200, 255, QStringLiteral("Rozdělovník:"), kSmall);
    text(d, QStringLiteral("lblPracovnik"), 1742, 12529, 2000, 255, QStringLiteral("1x pracovník"), kSmall);
    text(d, QStringLiteral("lblReditel"), 1742, 12799, 2300, 255, QStringLiteral("1x ředitel organizace"), kSmall);
    text(d, QStringLiteral("lblPriloha1"), 4892, 12484, 1000, 255, QStringLiteral("Příloha 1:"), kSmall);
    text(d, QStringLiteral("lblSeznamTNS"), 5912, 12499, 3000, 255, QStringLiteral("Seznam TNS platný ke dni pověření "), kSmall);
    text(d, QStringLiteral("lblPriloha2"), 4892, 12784, 1000, 255, QStringLiteral("Příloha 2:"), kSmall);
    text(d, QStringLiteral("lblLhuty"), 5927, 12769, 2000, 255, QStringLiteral("Lhůty revizí"), kSmall);
    return r;
}

DataReport rptJmen_dekret_osoby_zodp2()
{
    DataReport r = portraitReport(QStringLiteral("rptJmen_dekret_osoby_zodp2"),
                                  QStringLiteral("Příloha 1 - Seznam TNS"), 8565);
    // ReportHeader holds the three centred titles, each 8220 wide within the 8565 report width.
    // PageHeader holds the person, the function and the column titles.
    ReportSection& rh = r.addSection(SectionKind::ReportHeader, QStringLiteral("ReportHeader"), 1298);
    text(rh, QStringLiteral("lblTitul"), 1, 1, 8220, 300, decreeTitle(), kAnnexTitle).setAlignment(Qt::AlignHCenter);
    text(rh, QStringLiteral("lblPriloha"), 0, 340, 8220, 300, QStringLiteral("Příloha č.1 "), kBold)
        .setAlignment(Qt::AlignHCenter);
    text(rh, QStringLiteral("lblSeznam"), 0, 794, 8220, 390, QStringLiteral("Seznam TNS  k datu pověření"), kHeading)
        .setAlignment(Qt::AlignHCenter);

    ReportSection& ph = r.addSection(SectionKind::PageHeader, QStringLiteral("PageHeader"), 1687);
    text(ph, QStringLiteral("lblOsoba"), 58, 170, 1980, 255, QStringLiteral("Osoba zodpovědná:"));
    // Placeholder captions. printDecree overwrites Label3 with the person's name and Label7 with
    // the function, taken from the first vessel row or, when there are no vessels, from the centre
    // row.
    text(ph, QStringLiteral("Label3"), 2041, 170, 6240, 255, QStringLiteral("Osoba zodpovědná:"), kBold);
    text(ph, QStringLiteral("lblFunkce"), 58, 454, 1980, 255, QStringLiteral("Funkce:"));
    text(ph, QStringLiteral("Label7"), 2041, 453, 6240, 255, QStringLiteral("Funkce"), kBold);
    // The column titles go at top 1248 of the 1687-high page header, below the function line,
    // which ends at 453 + 255 = 708. The body comes from addVesselListBody.
    addVesselColumnTitles(ph, 1248);
    addVesselListBody(r);
    return r;
}

DataReport rptJmen_dekret_osoby_zodp3()
{
    // Every control added below is fixed text, so the Firma row that printDecree binds to this
    // layout supplies no field to it.
    DataReport r = portraitReport(QStringLiteral("rptJmen_dekret_osoby_zodp3"),
                                  QStringLiteral("Příloha 2 - Lhůty revizí"), 8791);
    ReportSection& d = r.addSection(SectionKind::Detail, QStringLiteral("Detail"), 13023);
    text(d, QStringLiteral("lblTitul"), 113, 0, 8550, 300, decreeTitle(), kAnnexTitle).setAlignment(Qt::AlignHCenter);
    text(d, QStringLiteral("lblPriloha"), 2778, 397, 3000, 300, QStringLiteral("Příloha č. 2"), kBold)
        .setAlignment(Qt::AlignHCenter);
    text(d, QStringLiteral("lblLhuty"), 114, 850, 8550, 600, QStringLiteral("LHŮTY REVIZÍ A ZKOUŠEK TNS\n\n"), kHeading)
        .setAlignment(Qt::AlignHCenter);

    // One numbered rule: the heading's top and text, then the body's top, height and text. All are
    // placed at fixed x 286 and 301 with width 8450.
    struct Paragraph {
        int headingTop;
        QString heading;
        int bodyTop;
        int bodyHeight;
        QString body;
    };
    // Tops are absolute within the Detail section. Example: paragraph 4's body starts at 8178 and,
    // at height 1275, ends at 9453, exactly where heading 5 begins. The last body ends at 12138 +
    // 885 = 13023, the section's height.
    const Paragraph paragraphs[] = {
        {1488, QStringLiteral("1.  Výchozí revize - ČSN 69 0012  čl.90"), 1728, 1110,
         QStringLiteral("Výchozí revizi podléhají nádoby nové, nádoby rekonstruované nebo opravené, nádoby, u nichž "
                        "došlo ke změně způsobu provozu nebo použití, a nádoby přemístěné na jiné stanoviště, s "
                        "výjimkou nádob pojízdných. Výchozí revize se provádí před uvedením nádoby do provozu.")},
        {2853, QStringLiteral("2.    Provozní revize - ČSN 69 0012 čl.91"), 3118, 735,
         QStringLiteral("První provozní revize se provádí do dvou týdnů od uvedení nádoby do provozu, další provozní "
                        "revize nejméně jednou za rok. U nádob chladicích zařízení se provozní revize provádí "
                        "nejméně jednou za dva roky.")},
        {3813, QStringLiteral("3.   Vnitřní revize - ČSN 69 0012 čl.94"), 4068, 3840,
         QStringLiteral("Vnitřní revize se provádí:\n"
                        "a) ve lhůtě nejvýše pěti let od předchozí vnitřní revize,\n"
                        "b) po každé opravě nebo rekonstrukci, při níž se svařovalo na tlakových částech nádoby,\n"
                        "c) před uvedením do provozu nádoby, která byla mimo provoz déle než dva roky,\n"
                        "d) při přemístění nádoby na jiné stanoviště, byla-li nádoba demontována,\n"
                        "e) při změně pracovní látky nebo provozních podmínek nádoby,\n"
                        "f) zjistí-li se při provozní revizi závady, které mohou ohrozit bezpečnost provozu,\n"
                        "g) po havárii nádoby nebo po události, která mohla ovlivnit její stav,\n"
                        "h) nařídí-li ji orgán státního odborného dozoru,\n"
                        "i) požádá-li o ni provozovatel nebo osoba zodpovědná za provoz nádob,\n"
                        "j) v dalších případech stanovených výrobcem nebo dokumentací nádoby.")},
        {7923, QStringLiteral("4.   Zkouška těsnosti - ČSN 69 0012 čl.107"), 8178, 1275,
         QStringLiteral("Zkouška těsnosti se provádí:\n"
                        "a) po každé vnitřní revizi,\n"
                        "b) po každé demontáži a opětovné montáži nádoby nebo její výstroje,\n"
                        "c) po opravě, při níž se rozebíraly rozebíratelné spoje tlakových částí nádoby.")},
        {9453, QStringLiteral("5.    Tlaková zkouška - ČSN 69 0012 čl.117"), 9708, 2160,
         QStringLiteral("Tlakovou zkouškou se prokazuje pevnost a těsnost tlakových částí nádoby. "
                        "Tlaková zkouška se provádí:\n"
                        "a) nejpozději po devíti letech od předchozí tlakové zkoušky,\n"
                        "b) po opravě nebo rekonstrukci, při níž se svařovalo na tlakových částech nádoby,\n"
                        "c) před uvedením do provozu nádoby, která byla mimo provoz déle než pět let,\n"
                        "d) při přemístění nádoby, byla-li nádoba demontována a přepravována,\n"
                        "e) zjistí-li se při vnitřní revizi, že tlakové části nádoby mohou být oslabeny.")},
        {11883, QStringLiteral("6.    Stavební a tlaková zkouška - vyhláška ČÚBP č.18/1979 Sb. § 6"), 12138, 885,
         QStringLiteral("Oprava nádoby, k níž je třeba oprávnění, vyžaduje stavební a tlakovou zkoušku. Revize a "
                        "zkoušky nádob v provozu provádí revizní technik provozovatele (oprávnění \"R\"), stavební "
                        "a tlakovou zkoušku po opravě revizní technik opravce (oprávnění \"Z\").")},
    };
    // Names count from 1, giving lblNadpis1 and lblText1 through lblNadpis6 and lblText6, in array
    // order.
    int n = 1;
    for (const Paragraph& p : paragraphs) {
        // Headings print in 9 pt bold, bodies in 9 pt plain.
        text(d, QStringLiteral("lblNadpis%1").arg(n), 286, p.headingTop, 8450, 255, p.heading, kSmallBold);
        text(d, QStringLiteral("lblText%1").arg(n), 301, p.bodyTop, 8450, p.bodyHeight, p.body, kSmall);
        ++n;
    }
    return r;
}

}  // namespace masterdata
