/*
 * Checks that the Windows-1250 encoder writes each character as its code-page byte and writes one
 * question mark for anything the page lacks. It also checks that the appending form adds to an
 * existing buffer exactly what the returning form gives. A second test runs every nonzero byte
 * through the decoder and expects the encoder to give that byte back.
 */
#include "platform/CodePages.h"

#include <gtest/gtest.h>

namespace {

struct EncodeCase {
    const char16_t* text;
    QByteArray bytes;
};

TEST(CodePage1250, WritesEachCharacterAsItsByteAndAQuestionMarkOutsideIt)
{
    const EncodeCase cases[] = {
        {u"", ""},
        {u"abc;\r\n", "abc;\r\n"},
        {u"Čeština ř Ž", "\xc8" "e\x9atina \xf8 \x8e"},
        {u"€ – „x“", "\x80 \x96 \x84x\x93"},
        {u"Ω ж", "? ?"},
        {u"a\U0001F600b", "a?b"},      // one mark for a character outside the basic plane
        {u"a\xD800", "a?"},             // a lone surrogate at the end
        {u"\x00A0\x00FF", "\xa0?"},
    };
    for (const EncodeCase& k : cases) {
        const QString text = QString::fromUtf16(k.text);
        EXPECT_EQ(codepages::toWindows1250(text), k.bytes) << text.toStdString();
        QByteArray appended("start:");
        codepages::appendWindows1250(appended, text);
        EXPECT_EQ(appended, QByteArray("start:") + k.bytes) << text.toStdString();
    }
}

TEST(CodePage1250, EveryByteThatReadsAsACharacterIsWrittenBackAsItself)
{
    // Byte 0 is left out. Each byte the decoder reads as U+FFFD (the replacement character) has no
    // character in the page, so there is nothing to round-trip for it.
    for (int b = 1; b < 0x100; ++b) {
        const QChar c = codepages::fromWindows(1250, uchar(b));
        if (c.unicode() == 0xFFFD)
            continue;
        EXPECT_EQ(codepages::toWindows1250(QString(c)), QByteArray(1, char(b))) << b;
    }
}

}  // namespace
