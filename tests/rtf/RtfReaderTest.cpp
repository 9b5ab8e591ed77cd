/*
 * Checks the RTF reader in two ways: by what it makes of small documents, and by how its work
 * grows on large, repetitive ones. Each table case reads RTF into a fresh QTextDocument, compares
 * the plain text, and reads the character format at one word. The single tests look at block
 * formats, refused input, the code page table and the trailing bytes some files carry. The growth
 * cases build documents of about 100 KiB and 1 MiB from one repeated piece and compare the
 * operation counts the reader reports for the two.
 */
#include "platform/CodePages.h"
#include "platform/rtf/RtfReader.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

#include <gtest/gtest.h>

namespace {

struct FormatCheck {
    // The text must occur in the document: formatOf reads the format where doc.find places its
    // first match.
    const char* word;      // a piece of text the check finds
    bool bold;
    bool italic;
    bool underline;
    // Font size in points; each case with no \fs in force expects 12, so the reader starts text at
    // 12 points.
    double points;
};

struct ReadCase {
    const char* name;
    const char* rtf;
    const char* text;      // plain text, blocks joined by "\n"
    FormatCheck check;
};
// googletest calls this to print a case, so a failing case is shown by its name and not as raw
// struct bytes.
void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.name; }

QTextCharFormat formatOf(const QTextDocument& doc, const QString& word)
{
    const QTextCursor found = doc.find(word);
    QTextCursor at(found);
    // charFormat() gives the format of the character before the cursor, so one place past the
    // match's start reads the format of the word's first character.
    at.setPosition(found.selectionStart() + 1);
    return at.charFormat();
}

class RtfRead : public ::testing::TestWithParam<ReadCase> {};

TEST_P(RtfRead, TextAndFormat)
{
    const ReadCase& c = GetParam();
    QTextDocument doc;
    QString error;
    // ASSERT ends the case on a failed read, so the checks below never run on an empty document,
    // and the reader's message goes into the failure.
    ASSERT_TRUE(rtf::read(QByteArray(c.rtf), &doc, &error)) << error.toStdString();
    EXPECT_EQ(doc.toPlainText(), QString::fromUtf8(c.text));
    const QTextCharFormat f = formatOf(doc, QString::fromUtf8(c.check.word));
    // Only the exact Bold weight counts as bold here; any other weight reads as not bold.
    EXPECT_EQ(f.fontWeight() == QFont::Bold, c.check.bold);
    EXPECT_EQ(f.fontItalic(), c.check.italic);
    EXPECT_EQ(f.fontUnderline(), c.check.underline);
    // RTF gives \fs in half-points, so the font_size case's \fs40 is expected to come out as 20
    // points.
    EXPECT_DOUBLE_EQ(f.fontPointSize(), c.check.points);
}

const ReadCase kCases[] = {
    {"plain", R"({\rtf1\ansi Hello world})", "Hello world", {"world", false, false, false, 12}},
    {"bold_on_off", R"({\rtf1 a \b tucne\b0  b})", "a tucne b", {"tu", true, false, false, 12}},
    {"italic_group", R"({\rtf1 a {\i kurz} b})", "a kurz b", {"kurz", false, true, false, 12}},
    {"underline_ulnone", R"({\rtf1 \ul pod\ulnone  x})", "pod x", {"pod", false, false, true, 12}},
    {"font_size", R"({\rtf1 \fs40 velke})", "velke", {"velke", false, false, false, 20}},
    {"plain_resets", R"({\rtf1 \b\i\fs30 x\plain  normal})", "x normal", {"normal", false, false, false, 12}},
    {"paragraphs", R"({\rtf1 prvni\par druhy\par treti})", "prvni\ndruhy\ntreti", {"druhy", false, false, false, 12}},
    {"line_break", R"({\rtf1 a\line b})", "a\nb", {"b", false, false, false, 12}},
    {"cp1250_escapes", R"({\rtf1\ansi\ansicpg1250 \'8e\'e1k \'f8\'ed\'9a\'9d \'c8\'ec\'e8})", "Žák říšť Čěč",
     {"ř", false, false, false, 12}},
    {"default_cp1250", R"({\rtf1 p\'f8\'edli\'9a})", "příliš", {"p", false, false, false, 12}},
    {"cp1252_named", R"({\rtf1\ansi\ansicpg1252 \'e9\'80})", "é€", {"é", false, false, false, 12}},
    {"unicode_with_fallback", R"({\rtf1\uc1 \u381?lu\u357?ou\u269?k\u253?})", "Žluťoučký", {"lu", false, false, false, 12}},
    {"unicode_escape_fallback", R"({\rtf1\uc1 \u345\'f8ada})", "řada", {"ada", false, false, false, 12}},
    {"unicode_negative", R"({\rtf1 \u-3856?x})", "\xef\x83\xb0x", {"x", false, false, false, 12}},
    {"unicode_uc2", R"({\rtf1\uc2 \u268??as})", "Čas", {"as", false, false, false, 12}},
    {"tables_skipped", R"({\rtf1{\fonttbl{\f0 Arial;}}{\colortbl;\red0\green0\blue0;}{\*\generator Msftedit;}{\info{\title T}}text})",
     "text", {"text", false, false, false, 12}},
    {"escaped_symbols", R"({\rtf1 \{a\}\\b})", "{a}\\b", {"a", false, false, false, 12}},
    {"raw_newlines_ignored", "{\\rtf1 ab\r\ncd}", "abcd", {"cd", false, false, false, 12}},
    {"tab", R"({\rtf1 a\tab b})", "a\tb", {"b", false, false, false, 12}},
    {"group_restores_format", R"({\rtf1 {\b\fs36 Nadpis}\par text})", "Nadpis\ntext", {"text", false, false, false, 12}},
    // Unescaped 8-bit letters are read in the document's code page: read as Latin-1, "čistý" comes
    // out as "èistý".
    {"raw_8bit_cp1250", "{\\rtf1\\ansi\\ansicpg1250 \xe8ist\xfd}", "čistý", {"ist", false, false, false, 12}},
    {"text_after_document", "{\\rtf1 konec}\r\nzbytek", "konec", {"konec", false, false, false, 12}},
};

// The name generator turns each case's name into the test's name, so names must be unique and use
// only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, RtfRead, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<ReadCase>& info) { return std::string(info.param.name); });

TEST(RtfReader, HeadingKeepsItsFormatInItsBlock)
{
    QTextDocument doc;
    // \fs32 is 16 points. \qc centres only the heading, because the second \pard sets paragraph
    // settings back so that the text below is aligned left.
    ASSERT_TRUE(rtf::read(R"({\rtf1 \pard\qc\b\fs32 Nadpis\par\pard\plain Text})", &doc));
    const QTextBlock first = doc.firstBlock();
    EXPECT_EQ(first.text(), QStringLiteral("Nadpis"));
    EXPECT_EQ(first.blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    EXPECT_EQ(first.next().blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignLeft);
    const QTextCharFormat f = first.begin().fragment().charFormat();
    EXPECT_EQ(f.fontWeight(), QFont::Bold);
    EXPECT_DOUBLE_EQ(f.fontPointSize(), 16);
}

TEST(RtfReader, ListItemKeepsIndentsAndTabStop)
{
    QTextDocument doc;
    // Indents and tab stops are in twips, 20 to a point: \li360 gives 18, \fi-240 gives -12 and
    // \tx360 a single stop at 18. \bullet becomes U+2022.
    ASSERT_TRUE(rtf::read(R"({\rtf1 \pard\li360\fi-240\tx360 \bullet\tab bod\par})", &doc));
    const QTextBlockFormat f = doc.firstBlock().blockFormat();
    EXPECT_DOUBLE_EQ(f.leftMargin(), 18);
    EXPECT_DOUBLE_EQ(f.textIndent(), -12);
    ASSERT_EQ(f.tabPositions().size(), 1);
    EXPECT_DOUBLE_EQ(f.tabPositions().first().position, 18);
    EXPECT_EQ(doc.firstBlock().text(), QStringLiteral("\u2022\tbod"));
}

// Rich-edit controls end their files with a NUL after the last brace; it is no character of the
// text.
TEST(RtfReader, NulAfterLastBraceIsNoText)
{
    QTextDocument doc;
    // The explicit length of 16 keeps the final NUL; built from the char pointer alone, the array
    // would stop before it.
    ASSERT_TRUE(rtf::read(QByteArray("{\\rtf1 konec}\r\n\0", 16), &doc));
    EXPECT_EQ(doc.toPlainText(), QStringLiteral("konec"));
}

// A style sheet's paragraph settings leave the first paragraph of the text neither centred nor
// spaced.
TEST(RtfReader, SkippedGroupsLeaveParagraphFormatAlone)
{
    QTextDocument doc;
    // The \qc, \sb240 and \li720 in the style sheet and the \qr in the header belong to groups
    // that are skipped, and none of them may reach the paragraph that holds "Text".
    ASSERT_TRUE(rtf::read(R"({\rtf1{\stylesheet{\s1\qc\sb240\li720 heading 1;}}{\header\pard\qr Hlavi\'e8ka\par}Text})", &doc));
    EXPECT_EQ(doc.toPlainText(), QStringLiteral("Text"));
    const QTextBlockFormat f = doc.firstBlock().blockFormat();
    EXPECT_EQ(f.alignment() & Qt::AlignHorizontal_Mask, Qt::AlignLeft);
    EXPECT_DOUBLE_EQ(f.topMargin(), 0);
    EXPECT_DOUBLE_EQ(f.leftMargin(), 0);
}

TEST(RtfReader, NotRtfIsRefusedAndSaysWhy)
{
    QTextDocument doc;
    QString error;
    // The input has no {\rtf opening, so the read fails, and the error string is expected to say
    // why.
    EXPECT_FALSE(rtf::read("Just text", &doc, &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST(RtfReader, MissingFileIsRefused)
{
    QTextDocument doc;
    QString error;
    // The message has to name the file it could not open.
    EXPECT_FALSE(rtf::readFile(QStringLiteral("/nonexistent/Podpora_MSDE.rtf"), &doc, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("Podpora_MSDE.rtf")));
}

// Every byte of code page 1250 that the notes can hold maps to its letter.
TEST(RtfReader, CodePage1250Letters)
{
    const QString expected = QStringLiteral("ÁČĎÉĚÍŇÓŘŠŤÚŮÝŽáčďéěíňóřšťúůýž");
    const unsigned char bytes[] = {0xC1, 0xC8, 0xCF, 0xC9, 0xCC, 0xCD, 0xD2, 0xD3, 0xD8, 0x8A, 0x8D, 0xDA, 0xD9, 0xDD, 0x8E,
                                   0xE1, 0xE8, 0xEF, 0xE9, 0xEC, 0xED, 0xF2, 0xF3, 0xF8, 0x9A, 0x9D, 0xFA, 0xF9, 0xFD, 0x9E};
    QString got;
    // Each byte is decoded by itself; the thirty bytes are listed in the same order as the thirty
    // letters of expected.
    for (unsigned char b : bytes)
        got.append(codepages::fromWindows(1250, b));
    EXPECT_EQ(got, expected);
}

}  // namespace

namespace {

// Hostile make-ups: one repeated piece inside a document, in a widget's document as the
// windows use it.
struct GrowthCase {
    const char* name;
    // Appended again and again to the document body; it need not be balanced, since with "{" only
    // the final brace closes a group.
    const char* piece;
};
void PrintTo(const GrowthCase& c, std::ostream* os) { *os << c.name; }

// The piece is repeated until the data reaches size, so the document ends less than one piece past
// it; reserve leaves room for the header and the closing brace.
QByteArray documentOf(const char* piece, qsizetype size)
{
    const QByteArray one(piece);
    QByteArray data = "{\\rtf1\\ansi\\ansicpg1250 ";
    data.reserve(size + 64);
    while (data.size() < size)
        data += one;
    return data + "}";
}

// The reader's work on a document, read into a text box's document as the windows do.
qint64 readWork(const QByteArray& data)
{
    QTextEdit box;
    qint64 operations = 0;
    // The fourth argument receives the count of operations the reader made. The read must succeed
    // even on unbalanced groups, and no error text is asked for.
    EXPECT_TRUE(rtf::read(data, box.document(), nullptr, &operations));
    return operations;
}

class RtfGrowth : public ::testing::TestWithParam<GrowthCase> {};

// The reader is not quadratic on hand-made inputs: ten times the document costs about ten times the
// work, not a hundred.
TEST_P(RtfGrowth, TenTimesTheDocumentTakesAboutTenTimesTheWork)
{
    // Documents of 100 KiB and 1 MiB are 10.24 times apart in size, so linear work gives a ratio
    // near 10 and quadratic work one near 105.
    const qint64 small = readWork(documentOf(GetParam().piece, 100 * 1024));
    const qint64 large = readWork(documentOf(GetParam().piece, 1024 * 1024));
    // Guards the division below against a zero count.
    ASSERT_GT(small, 0);
    const double ratio = double(large) / double(small);
    // The 8 to 20 window allows for fixed costs and uneven growth, and still catches anything
    // quadratic.
    EXPECT_GT(ratio, 8.0);
    EXPECT_LT(ratio, 20.0);
}

INSTANTIATE_TEST_SUITE_P(
    MakeUps, RtfGrowth,
    ::testing::Values(GrowthCase{"tab_stops", "\\tx720 "},
                      GrowthCase{"tab_stops_with_text", "\\tx720 a"},
                      GrowthCase{"format_runs_in_one_paragraph", "\\b a\\b0 b"},
                      GrowthCase{"paragraph_settings", "\\qc\\sb10\\li20 x"},
                      GrowthCase{"paragraphs", "abc\\par "},
                      GrowthCase{"groups", "{\\i x}"},
                      GrowthCase{"open_groups", "{"},
                      GrowthCase{"unicode_with_fallback", "\\u269?\\'e8"},
                      GrowthCase{"skipped_destination", "{\\*\\x y}"},
                      GrowthCase{"font_sizes", "\\fs20 a\\fs22 b"},
                      GrowthCase{"plain_text", "abcdefgh "}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
