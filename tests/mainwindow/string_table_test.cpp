/*
 * Checks StringTable lookups against a fixed list of ids and texts, and checks how
 * Nacti_texty_zdroju rewrites the captions in a small widget tree from that table. The
 * parameterised suite looks up each kEntries id twice: through find, which yields an optional, and
 * through text, which the missing-id test expects to throw a RuntimeError. The count test ties the
 * table's size to the list, so an id added to one must be added to the other. The Window struct
 * builds menus, labels and a button whose captions, Tag properties and tool tip mix table ids, ids
 * not in the table and plain words; each NactiTextyZdroju test reads back which of them changed.
 */
#include "core/mainwindow/StringTable.h"
#include "platform/RuntimeError.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

// One expected row: label only names the test instance, id is the lookup key and text is the
// expected text as UTF-8 bytes.
struct Entry {
    const char* label;
    int id;
    const char* text;
};

// Must hold every id of the table and no other, because CarriesOnlyTheEntriesGiven compares its
// size with StringTable::count().
const Entry kEntries[] = {
    {"window_cascade", 1029, "&Na sebe"},
    {"window_tile_horizontal", 1030, "Nad sebe &vodorovně"},
    {"window_tile_vertical", 1031, "Vedele sebe &svisle"},
    {"help", 1033, "Nápo&věda"},
    {"help_contents", 1034, "O&bsah a rejstřík"},
    {"tests", 1114, "&Testy"},
    {"laws", 1121, "Právní a technické předpisy"},
    {"standards", 1122, "Technické normy"},
    {"contract_samples", 1123, "Vzory smluv"},
    {"responsibility", 1126, "Právní zodpovědnost revizního technika"},
    {"company_name", 4000, "Název firmy:"},
    {"address", 4001, "Adresa:"},
    {"town", 4002, "Město:"},
    {"postcode", 4003, "PSČ:"},
    {"ico", 4004, "IČO:"},
    {"dic", 4005, "DIČ:"},
    {"phone", 4006, "Telefon:"},
    {"fax", 4007, "Fax:"},
    {"email", 4008, "e-mail:"},
    {"bank", 4009, "Banka:"},
    {"representative", 4010, "Zástupce:"},
    {"company_settings", 4011, "Nastavení firemních údajů:"},
};

// Makes gtest print a failing parameter as its id instead of the raw bytes of the struct.
void PrintTo(const Entry& e, std::ostream* os) { *os << e.id; }

class StringTableEntry : public ::testing::TestWithParam<Entry> {};

TEST_P(StringTableEntry, HasTheText)
{
    const Entry& e = GetParam();
    const auto text = StringTable::find(e.id);
    // ASSERT stops the test here, so the dereference below never meets an empty optional.
    ASSERT_TRUE(text.has_value()) << e.id;
    // The literals hold UTF-8 bytes with Czech letters, so they go through fromUtf8 before the
    // comparison.
    EXPECT_EQ(*text, QString::fromUtf8(e.text));
    EXPECT_EQ(StringTable::text(e.id), QString::fromUtf8(e.text));
}

// Names each instance after its label, so labels must be unique and usable as test names.
INSTANTIATE_TEST_SUITE_P(Table, StringTableEntry, ::testing::ValuesIn(kEntries),
                         [](const auto& info) { return std::string(info.param.label); });

TEST(StringTable, AnIdNotInTheTableIsAnError)
{
    // Ids 20 and 21 lie below the smallest id in the table, and find answers with an empty
    // optional instead of an error.
    EXPECT_FALSE(StringTable::find(20).has_value());
    EXPECT_FALSE(StringTable::find(21).has_value());
    try {
        // text must throw here; if it returns, the FAIL on the next line records it.
        StringTable::text(9999);
        FAIL() << "no error for a missing id";
    } catch (const RuntimeError& e) {
        EXPECT_EQ(e.number(), 326);
    }
}

TEST(StringTable, CarriesOnlyTheEntriesGiven)
{
    EXPECT_EQ(StringTable::count(), int(std::size(kEntries)));
}

// A window with a menu bar, labels and a button, as a design would give them.
struct Window {
    QWidget window;
    // Every widget is a child of window, so a walk down from &w.window reaches it, and all of them
    // go when window is destroyed.
    QMenuBar* bar = new QMenuBar(&window);
    // A menu title that is not a number, expected to stay as it is.
    QMenu* okno = bar->addMenu(QStringLiteral("Okno"));
    QAction* cascade = okno->addAction(QStringLiteral("1029"));
    // Given the text "-" in the constructor; not numeric, so it must be left alone.
    QAction* separator = okno->addSeparator();
    // Numeric but absent from the table; the test expects the number to stay instead of an error.
    QAction* unknown = okno->addAction(QStringLiteral("9999"));
    QMenu* help = bar->addMenu(QStringLiteral("1033"));
    QLabel* labelWithoutTag = new QLabel(QStringLiteral("Adresa firmy"), &window);
    QLabel* labelWithTag = new QLabel(QStringLiteral("x"), &window);
    QLabel* labelWithTextTag = new QLabel(QStringLiteral("Popis"), &window);
    QPushButton* button = new QPushButton(QStringLiteral("OK"), &window);

    Window()
    {
        window.setWindowTitle(QStringLiteral("VELUN TZ"));
        separator->setText(QStringLiteral("-"));
        // An empty Tag, which must leave the label's own text in place.
        labelWithoutTag->setProperty("Tag", QString());
        labelWithTag->setProperty("Tag", QStringLiteral("4004"));
        // A Tag that is not a number, which must also leave the text alone.
        labelWithTextTag->setProperty("Tag", QStringLiteral("abc"));
        // The Tag starts with a table id and goes on with a word; only the leading number counts,
        // so the button becomes the text of 4010.
        button->setProperty("Tag", QStringLiteral("4010 tlačítko"));
        // A tool tip holding an id, replaced by the text of 1122.
        button->setToolTip(QStringLiteral("1122"));
    }
};

TEST(NactiTextyZdroju, ReplacesNumericMenuCaptionsOnly)
{
    Window w;
    Nacti_texty_zdroju(&w.window);
    // The non-numeric menu title stays, while the numeric one below (1033) turns into its text.
    EXPECT_EQ(w.okno->title(), QStringLiteral("Okno"));
    EXPECT_EQ(w.cascade->text(), QStringLiteral("&Na sebe"));
    EXPECT_EQ(w.separator->text(), QStringLiteral("-"));
    EXPECT_EQ(w.unknown->text(), QStringLiteral("9999"));
    EXPECT_EQ(w.help->title(), QStringLiteral("Nápo&věda"));
}

TEST(NactiTextyZdroju, AWindowWithoutTagKeepsItsCaption)
{
    Window w;
    Nacti_texty_zdroju(&w.window);
    EXPECT_EQ(w.window.windowTitle(), QStringLiteral("VELUN TZ"));
}

TEST(NactiTextyZdroju, AWindowTagGivesTheCaption)
{
    Window w;
    // A window Tag of 1123 replaces the title set in the constructor.
    w.window.setProperty("Tag", QStringLiteral("1123"));
    Nacti_texty_zdroju(&w.window);
    EXPECT_EQ(w.window.windowTitle(), QStringLiteral("Vzory smluv"));
}

TEST(NactiTextyZdroju, LabelsTakeTheirTag)
{
    Window w;
    Nacti_texty_zdroju(&w.window);
    EXPECT_EQ(w.labelWithoutTag->text(), QStringLiteral("Adresa firmy"));
    // The Tag "4004" wins over the label's own text "x".
    EXPECT_EQ(w.labelWithTag->text(), QStringLiteral("IČO:"));
    EXPECT_EQ(w.labelWithTextTag->text(), QStringLiteral("Popis"));
}

TEST(NactiTextyZdroju, OtherControlsTakeTheLeadingNumberOfTagAndToolTip)
{
    Window w;
    Nacti_texty_zdroju(&w.window);
    EXPECT_EQ(w.button->text(), QStringLiteral("Zástupce:"));
    EXPECT_EQ(w.button->toolTip(), QStringLiteral("Technické normy"));
}

}  // namespace
