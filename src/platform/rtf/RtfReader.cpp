#include "RtfReader.h"

#include "platform/CodePages.h"

#include <QFile>
#include <QList>
#include <QSet>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>

namespace rtf {

namespace {

// Destinations whose text is not part of the document.
const QSet<QByteArray>& skippedDestinations()
{
    // Only the control word is matched, so a group opened by any of these, with or without a \*
    // before it, drops all its text until the group closes.
    static const QSet<QByteArray> names = {
        "fonttbl", "colortbl", "stylesheet", "info", "pict", "header", "footer", "headerl", "headerr",
        "footerl", "footerr", "footnote", "listtable", "listoverridetable", "rsidtbl", "generator",
        "themedata", "colorschememapping", "latentstyles", "datastore", "xmlnstbl", "mmathPr", "object",
        "fldinst", "filetbl", "revtbl", "pgdsctbl", "bkmkstart", "bkmkend", "xe", "tc", "nonshppict",
    };
    return names;
}

// Word's own limit; more stops in one paragraph are ignored.
constexpr int kMaxTabStops = 64;

// The character state of one group: pushed at each '{' and restored at the matching '}', so a
// format set inside a group ends with it; skip rides along, which is how a skipped destination
// ends at its closing brace.
struct CharState {
    bool bold = false;
    bool italic = false;
    bool underline = false;
    // Font size in half points, as \fs gives it: 24 is 12 pt.
    int halfPoints = 24;
    int skipAfterUnicode = 1;
    bool skip = false;
};

// Paragraph settings in twips (1/20 pt), kept outside the group stack, so they last until \pard or
// a new value whatever braces close meanwhile.
struct ParaState {
    Qt::Alignment alignment = Qt::AlignLeft;
    int spaceBeforeTwips = 0;
    int spaceAfterTwips = 0;
    int leftIndentTwips = 0;
    int firstIndentTwips = 0;
    QList<int> tabStopsTwips;
};

class Reader {
public:
    Reader(const QByteArray& data, QTextDocument* document) : data_(data), cursor_(document) {}

    bool run(QString* error)
    {
        // Whitespace may come before the header; any other start refuses the data without touching
        // the document.
        if (!data_.trimmed().startsWith("{\\rtf")) {
            if (error)
                *error = QStringLiteral("Soubor není ve formátu RTF.");
            return false;
        }
        QTextDocument* document = cursor_.document();
        // Without an undo history and with one layout pass at the end, every step costs the same.
        const bool undo = document->isUndoRedoEnabled();
        document->setUndoRedoEnabled(false);
        document->clear();
        cursor_ = QTextCursor(document);
        cursor_.beginEditBlock();
        applyBlockFormat();
        parse();
        flush();
        // The last paragraph usually has no \par, so its pending settings are put on it here.
        applyPendingBlockFormat();
        cursor_.endEditBlock();
        document->setUndoRedoEnabled(undo);
        // Every byte read counts once, on top of the counts added while writing text, paragraphs
        // and formats.
        operations_ += pos_;
        return true;
    }

    qint64 operations() const { return operations_; }

private:
    void parse()
    {
        while (pos_ < data_.size()) {
            const char c = data_.at(pos_);
            if (c == '{') {
                ++pos_;
                stack_.append(state_);
                continue;
            }
            if (c == '}') {
                ++pos_;
                // Text gathered inside the group is written before its format is restored, so it
                // keeps the group's format.
                flush();
                if (stack_.isEmpty())
                    break;
                state_ = stack_.takeLast();
                if (stack_.isEmpty())
                    break;   // the document's group has ended: what follows (a NUL, say) is no text
                continue;
            }
            if (c == '\\') {
                controlWord();
                continue;
            }
            ++pos_;
            if (c == '\r' || c == '\n')
                continue;
            if (pendingSkip_ > 0) {
                --pendingSkip_;
                continue;
            }
            addChar(codepages::fromWindows(codePage_, static_cast<unsigned char>(c)));
        }
    }

    void addChar(QChar ch)
    {
        // Checking skip here means nothing from a skipped destination is ever gathered.
        if (state_.skip)
            return;
        text_.append(ch);
    }

    QTextCharFormat charFormat() const
    {
        QTextCharFormat f;
        f.setFontWeight(state_.bold ? QFont::Bold : QFont::Normal);
        f.setFontItalic(state_.italic);
        f.setFontUnderline(state_.underline);
        f.setFontPointSize(state_.halfPoints / 2.0);
        return f;
    }

    // Writes the gathered text in the format it was gathered in.
    void flush()
    {
        if (text_.isEmpty())
            return;
        operations_ += 1 + text_.size();
        cursor_.insertText(text_, charFormat());
        text_.clear();
    }

    // Paragraph settings take effect on the whole paragraph: applied once, when it ends.
    void paragraphChanged() { blockFormatPending_ = true; }

    void applyPendingBlockFormat()
    {
        if (blockFormatPending_)
            applyBlockFormat();
    }

    void applyBlockFormat()
    {
        blockFormatPending_ = false;
        operations_ += 1 + para_.tabStopsTwips.size();
        QTextBlockFormat f;
        f.setAlignment(para_.alignment);
        // Twips to points: 720 twips gives a 36 pt margin.
        f.setTopMargin(para_.spaceBeforeTwips / 20.0);
        f.setBottomMargin(para_.spaceAfterTwips / 20.0);
        f.setLeftMargin(para_.leftIndentTwips / 20.0);
        f.setTextIndent(para_.firstIndentTwips / 20.0);
        QList<QTextOption::Tab> tabs;
        for (int t : para_.tabStopsTwips)
            tabs.append(QTextOption::Tab(t / 20.0, QTextOption::LeftTab));
        f.setTabPositions(tabs);
        cursor_.setBlockFormat(f);
        QTextCharFormat cf = charFormat();
        // The paragraph mark carries the current character format as well as the block its
        // settings.
        cursor_.setBlockCharFormat(cf);
    }

    void paragraphEnd()
    {
        flush();
        // The settings go onto the paragraph being ended, before insertBlock starts the next one,
        // which takes over the cursor's block format.
        applyPendingBlockFormat();
        ++operations_;
        cursor_.insertBlock();
    }

    void controlWord()
    {
        ++pos_;  // the backslash
        if (pos_ >= data_.size())
            return;
        const char c = data_.at(pos_);
        // A control symbol is the backslash and one non-letter; that character is consumed before
        // controlSymbol reads any further bytes.
        if (!std::isalpha(static_cast<unsigned char>(c))) {
            ++pos_;
            controlSymbol(c);
            return;
        }
        const qsizetype start = pos_;
        while (pos_ < data_.size() && std::isalpha(static_cast<unsigned char>(data_.at(pos_))))
            ++pos_;
        const QByteArray word = data_.mid(start, pos_ - start);
        bool hasParam = false;
        int param = 0;
        const qsizetype numStart = pos_;
        // The parameter is an optional '-' then digits; a lone '-' fails toInt, leaving hasParam
        // false and param 0.
        if (pos_ < data_.size() && (data_.at(pos_) == '-' || std::isdigit(static_cast<unsigned char>(data_.at(pos_))))) {
            ++pos_;
            while (pos_ < data_.size() && std::isdigit(static_cast<unsigned char>(data_.at(pos_))))
                ++pos_;
            param = data_.mid(numStart, pos_ - numStart).toInt(&hasParam);
        }
        if (pos_ < data_.size() && data_.at(pos_) == ' ')
            ++pos_;
        apply(word, hasParam, param);
    }

    void controlSymbol(char c)
    {
        switch (c) {
        case '\\': case '{': case '}':
            takeChar(QChar::fromLatin1(c));
            break;
        case '~':
            takeChar(QChar(0x00A0));
            break;
        case '_':
            takeChar(QChar(0x2011));
            break;
        case '-':
            break;  // optional hyphen
        case '*':
            state_.skip = true;  // an optional destination we do not know
            break;
        case '\'': {
            // Takes up to two hex digits; a cut-off or bad pair is consumed but adds nothing.
            const QByteArray hex = data_.mid(pos_, 2);
            pos_ += hex.size();
            bool ok = false;
            const int byte = hex.toInt(&ok, 16);
            if (ok)
                takeChar(codepages::fromWindows(codePage_, static_cast<unsigned char>(byte)));
            break;
        }
        // A backslash before a raw line break ends the paragraph, as \par does.
        case '\r': case '\n':
            paragraphEnd();
            break;
        default:
            break;
        }
    }

    // A character that counts against the fallback characters after \uN.
    void takeChar(QChar ch)
    {
        if (pendingSkip_ > 0) {
            --pendingSkip_;
            return;
        }
        addChar(ch);
    }

    void apply(const QByteArray& word, bool hasParam, int param)
    {
        if (skippedDestinations().contains(word)) {
            state_.skip = true;
            return;
        }
        if (state_.skip) {
            // Paragraph settings of a style sheet or a header must not reach the text.
            pendingSkip_ = 0;
            return;
        }
        // A flag word without a parameter or with a non-zero one turns on: \b and \b1 set bold,
        // \b0 clears it.
        const bool on = !hasParam || param != 0;
        if (word == "par") {
            paragraphEnd();
        } else if (word == "line") {
            takeChar(QChar(QChar::LineSeparator));
        } else if (word == "tab") {
            takeChar(QLatin1Char('\t'));
        } else if (word == "b") {
            flush();
            state_.bold = on;
        } else if (word == "i") {
            flush();
            state_.italic = on;
        } else if (word == "ul") {
            flush();
            state_.underline = on;
        } else if (word == "ulnone") {
            flush();
            state_.underline = false;
        } else if (word == "fs") {
            flush();
            // A missing, zero or negative size falls back to 24 half points.
            state_.halfPoints = hasParam && param > 0 ? param : 24;
        } else if (word == "plain") {
            flush();
            const int uc = state_.skipAfterUnicode;
            const bool skip = state_.skip;
            state_ = CharState{};
            state_.skipAfterUnicode = uc;
            state_.skip = skip;
        } else if (word == "pard") {
            flush();
            para_ = ParaState{};
            paragraphChanged();
        } else if (word == "ql" || word == "qc" || word == "qr" || word == "qj") {
            para_.alignment = word == "qc" ? Qt::AlignHCenter : word == "qr" ? Qt::AlignRight
                            : word == "qj" ? Qt::AlignJustify : Qt::AlignLeft;
            paragraphChanged();
        } else if (word == "sb") {
            para_.spaceBeforeTwips = param;
            paragraphChanged();
        } else if (word == "sa") {
            para_.spaceAfterTwips = param;
            paragraphChanged();
        } else if (word == "li") {
            para_.leftIndentTwips = param;
            paragraphChanged();
        } else if (word == "fi") {
            para_.firstIndentTwips = param;
            paragraphChanged();
        } else if (word == "tx") {
            // Stops past the limit are dropped but still mark the paragraph changed.
            if (para_.tabStopsTwips.size() < kMaxTabStops)
                para_.tabStopsTwips.append(param);
            paragraphChanged();
        } else if (word == "ansicpg") {
            codePage_ = param;
        } else if (word == "uc") {
            state_.skipAfterUnicode = hasParam ? param : 1;
        } else if (word == "u") {
            const int code = param < 0 ? param + 65536 : param;
            addChar(QChar(char16_t(code)));
            // Returns before the reset below, so the fallback count reaches the characters that
            // follow.
            pendingSkip_ = state_.skipAfterUnicode;
            return;
        } else if (word == "emdash") {
            takeChar(QChar(0x2014));
        } else if (word == "endash") {
            takeChar(QChar(0x2013));
        } else if (word == "bullet") {
            takeChar(QChar(0x2022));
        } else if (word == "lquote") {
            takeChar(QChar(0x2018));
        } else if (word == "rquote") {
            takeChar(QChar(0x2019));
        } else if (word == "ldblquote") {
            takeChar(QChar(0x201C));
        } else if (word == "rdblquote") {
            takeChar(QChar(0x201D));
        }
        // Any other control word ends the fallback count, after its own character, if it has one,
        // has counted against it.
        pendingSkip_ = 0;
    }

    QByteArray data_;
    qsizetype pos_ = 0;
    QTextCursor cursor_;
    CharState state_;
    ParaState para_;
    QList<CharState> stack_;
    QString text_;
    int codePage_ = 1250;
    int pendingSkip_ = 0;
    bool blockFormatPending_ = false;
    qint64 operations_ = 0;
};

}  // namespace


// A new Reader per call keeps no state between documents; operations is written even when the data
// is refused.
bool read(const QByteArray& data, QTextDocument* document, QString* error, qint64* operations)
{
    Reader reader(data, document);
    const bool ok = reader.run(error);
    if (operations)
        *operations = reader.operations();
    return ok;
}

bool readFile(const QString& path, QTextDocument* document, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("Soubor %1 nelze otevřít.").arg(path);
        return false;
    }
    return read(file.readAll(), document, error);
}

}  // namespace rtf
