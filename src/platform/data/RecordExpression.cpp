/*
 * Turns recordset filter, find and sort texts into callables over rows, and gives the value
 * ordering they share. compareValues orders two values by trying null, boolean, numeric and date
 * readings in turn before collated text. sortKeys turns a whole column into doubles that order the
 * same way when its non-null values are all of one kind. Tokenizer splits criteria text into
 * tokens ending in an End token, and Parser nests closures into one RowPredicate that reads each
 * compared column by index. Errors in the text raise RuntimeError with the Recordset source.
 */
#include "platform/data/RecordExpression.h"

#include "platform/CzechFormat.h"
#include "platform/RuntimeError.h"
#include "platform/data/Recordset.h"

#include <QDateTime>
#include <QHash>
#include <cmath>
#include <limits>
#include <numeric>
#include <QLocale>
#include <QRegularExpression>
#include <memory>

namespace data::expr {
namespace {

const QString kSource = QStringLiteral("Recordset");

// Every syntax error carries the whole criteria text in quotes after the reason, as in Missing ):
// "(a = 1".
[[noreturn]] void fail(const QString& text, const QString& why)
{
    throw RuntimeError(errors::wrongArguments, QStringLiteral("%1: \"%2\"").arg(why, text), kSource);
}

// Bool is left out: booleans are their own kind in compareValues and kindOf, though asNumber still
// reads them as 0 and 1.
bool isNumericType(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
    case QMetaType::Double: case QMetaType::Float: case QMetaType::Short: case QMetaType::UShort:
    case QMetaType::Long: case QMetaType::ULong: case QMetaType::Char: case QMetaType::UChar:
        return true;
    default:
        return false;
    }
}

bool isDateType(const QVariant& v)
{
    return v.typeId() == QMetaType::QDate || v.typeId() == QMetaType::QDateTime;
}

// Text counts as a number only when the whole trimmed text parses as a double, so " 12 " gives 12
// and "12a" gives nullopt.
std::optional<double> asNumber(const QVariant& v)
{
    if (isNumericType(v) || v.typeId() == QMetaType::Bool)
        return v.toDouble();
    bool ok = false;
    const double d = v.toString().trimmed().toDouble(&ok);
    return ok ? std::optional<double>(d) : std::nullopt;
}

// A number is true when nonzero, so "0" and 0.0 are false; other text counts only as "true" or
// "false" in any case, and anything else gives nullopt.
std::optional<bool> asBool(const QVariant& v)
{
    if (v.typeId() == QMetaType::Bool)
        return v.toBool();
    if (const auto n = asNumber(v))
        return *n != 0;
    const QString s = v.toString().trimmed().toLower();
    if (s == QLatin1String("true"))
        return true;
    if (s == QLatin1String("false"))
        return false;
    return std::nullopt;
}

// Tries an ISO date-time with milliseconds, then an ISO date in the first ten characters, then
// czech::parseDate; a date alone becomes the start of its day, and the result is invalid when no
// reading fits.
QDateTime asDateTime(const QVariant& v)
{
    if (v.typeId() == QMetaType::QDate)
        return v.toDate().startOfDay();
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime();
    const QString s = v.toString().trimmed();
    QDateTime dt = QDateTime::fromString(s, Qt::ISODateWithMs);
    if (!dt.isValid())
        dt = QDate::fromString(s.left(10), Qt::ISODate).startOfDay();
    if (!dt.isValid())
        if (const auto d = czech::parseDate(s))
            dt = d->startOfDay();
    return dt;
}

// Needs only operator<, so it serves bools, doubles and QDateTime alike.
template <typename T>
int threeWay(const T& a, const T& b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

}  // namespace

// A null QString counts as null, as the SQL drivers bind it.
bool isNull(const QVariant& value)
{
    return !value.isValid() || value.isNull()
           || (value.typeId() == QMetaType::QString && value.toString().isNull());
}

// Collates by the default QLocale and ignores case, so "abc" and "ABC" compare equal.
QCollator textCollator()
{
    QCollator collator{QLocale()};
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    return collator;
}

// Each reading is tried only when a side has that type, and falls through when the other side will
// not convert: true against "yes" fails asBool, neither side is numeric or a date, so the collator
// compares "true" with "yes".
int compareValues(const QVariant& a, const QVariant& b, const QCollator& collator)
{
    // Nulls sort first and equal each other: null against 5 is threeWay(false, true), which is -1.
    if (isNull(a) || isNull(b))
        return threeWay(!isNull(a), !isNull(b));
    if (a.typeId() == QMetaType::Bool || b.typeId() == QMetaType::Bool) {
        const auto x = asBool(a), y = asBool(b);
        if (x && y)
            return threeWay(*x, *y);
    }
    // A number against text compares numerically when the text parses: 5 against "12" gives -1,
    // where collation would put "12" first.
    if (isNumericType(a) || isNumericType(b)) {
        const auto x = asNumber(a), y = asNumber(b);
        if (x && y)
            return threeWay(*x, *y);
    }
    if (isDateType(a) || isDateType(b)) {
        const QDateTime x = asDateTime(a), y = asDateTime(b);
        if (x.isValid() && y.isValid())
            return threeWay(x, y);
    }
    // Last resort: both values as text under the collator.
    return collator.compare(a.toString(), b.toString());
}

// The collator's sort key of each text, ordered once.
std::vector<int> textRanks(const QStringList& texts, const QCollator& collator)
{
    // Sort keys are built once per text, so the sort compares precomputed keys instead of
    // collating each pair.
    std::vector<QCollatorSortKey> sortKeys;
    sortKeys.reserve(size_t(texts.size()));
    for (const QString& text : texts)
        sortKeys.push_back(collator.sortKey(text));
    std::vector<int> order(sortKeys.size());
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&](int a, int b) { return sortKeys[size_t(a)].compare(sortKeys[size_t(b)]) < 0; });
    std::vector<int> rank(sortKeys.size());
    // A text equal to the one before it in order takes that one's rank, so ranks skip after ties:
    // ignoring case, ["b", "A", "a"] gives 2, 0, 0. The unstable sort may order tied texts either
    // way, but they get one rank regardless.
    for (size_t r = 0; r < order.size(); ++r) {
        const bool tie = r > 0 && sortKeys[size_t(order[r - 1])].compare(sortKeys[size_t(order[r])]) == 0;
        rank[size_t(order[r])] = tie ? rank[size_t(order[r - 1])] : int(r);
    }
    return rank;
}

namespace {

// None is the kind before any non-null value has been seen; Mixed marks a type that sortKeys
// cannot turn into numbers.
enum class ValueKind { None, Number, Date, Bool, Text, Mixed };

// Only a QString is Text; any type not listed here is Mixed.
ValueKind kindOf(const QVariant& v)
{
    if (v.typeId() == QMetaType::Bool)
        return ValueKind::Bool;
    if (isNumericType(v))
        return ValueKind::Number;
    if (isDateType(v))
        return ValueKind::Date;
    return v.typeId() == QMetaType::QString ? ValueKind::Text : ValueKind::Mixed;
}

// Texts by rank: each distinct text ranked once.
void rankTexts(const std::vector<const QVariant*>& values, const QCollator& collator, std::vector<double>& keys)
{
    // Identical texts share one entry, so textRanks sorts each distinct text once; null values
    // keep textOf -1 and the key the caller set.
    QHash<QString, int> distinct;
    QStringList texts;
    std::vector<int> textOf(values.size(), -1);
    for (size_t i = 0; i < values.size(); ++i) {
        if (isNull(*values[i]))
            continue;
        const QString text = values[i]->toString();
        auto it = distinct.constFind(text);
        if (it == distinct.constEnd()) {
            it = distinct.insert(text, int(texts.size()));
            texts.append(text);
        }
        textOf[i] = *it;
    }
    const std::vector<int> rank = textRanks(texts, collator);
    for (size_t i = 0; i < values.size(); ++i)
        if (textOf[i] >= 0)
            keys[i] = double(rank[size_t(textOf[i])]);
}

}  // namespace

std::optional<std::vector<double>> sortKeys(const std::vector<const QVariant*>& values, const QCollator& collator)
{
    // Nulls take minus infinity so they sort below every finite key, as compareValues puts them
    // first.
    constexpr double none = -std::numeric_limits<double>::infinity();
    ValueKind kind = ValueKind::None;
    // All non-null values must be of one kind; a Mixed value or a second kind gives nullopt, and
    // the caller falls back to compareValues.
    for (const QVariant* v : values) {
        if (isNull(*v))
            continue;
        const ValueKind k = kindOf(*v);
        if (k == ValueKind::Mixed || (kind != ValueKind::None && k != kind))
            return std::nullopt;
        kind = k;
    }
    std::vector<double> keys(values.size(), none);
    if (kind == ValueKind::Text) {
        rankTexts(values, collator, keys);
        return keys;
    }
    for (size_t i = 0; i < values.size(); ++i) {
        const QVariant& v = *values[i];
        if (isNull(v))
            continue;
        // Bools become 0 and 1, dates their milliseconds since the epoch. When every value is null
        // the kind stays None and every key stays at minus infinity.
        const double key = kind == ValueKind::Date ? double(asDateTime(v).toMSecsSinceEpoch()) : v.toDouble();
        // A NaN or infinite key cannot stand for its value (minus infinity would tie with nulls),
        // so the whole column falls back.
        if (!std::isfinite(key))
            return std::nullopt;
        keys[i] = key;
    }
    return keys;
}

// Null matches nothing, not even another null.
bool sameValue(const QVariant& a, const QVariant& b, const QCollator& collator)
{
    return !isNull(a) && !isNull(b) && compareValues(a, b, collator) == 0;
}

namespace {

// End is the sentinel that Tokenizer::run appends after the last real token.
struct Token {
    enum Kind { End, Name, Number, Text, Date, Operator, Open, Close };
    Kind kind = End;
    QString text;
};

// Splits a criteria text into names, literals, operators and parentheses.
class Tokenizer {
public:
    // Holds a reference to the text, so the text must outlive the tokenizer.
    explicit Tokenizer(const QString& text) : text_(text) {}

    QList<Token> run()
    {
        QList<Token> tokens;
        for (skipBlanks(); at_ < text_.size(); skipBlanks())
            tokens.append(next());
        // The End token lets Parser peek after the last token without a bounds check.
        tokens.append(Token{});
        return tokens;
    }

private:
    void skipBlanks()
    {
        while (at_ < text_.size() && text_[at_].isSpace())
            ++at_;
    }

    Token next()
    {
        const QChar c = text_[at_];
        if (c == u'(' || c == u')') {
            ++at_;
            return Token{c == u'(' ? Token::Open : Token::Close, QString(c)};
        }
        // Either quote opens text; # wraps a date and [ ] a field name, both trimmed inside.
        if (c == u'\'' || c == u'"')
            return Token{Token::Text, quoted(c)};
        if (c == u'#')
            return Token{Token::Date, until(u'#')};
        if (c == u'[')
            return Token{Token::Name, until(u']')};
        // Operators start with <, >, = or !; operatorText takes two characters when they form <>,
        // <=, >= or !=, and one otherwise.
        if (QStringLiteral("<>=!").contains(c))
            return Token{Token::Operator, operatorText()};
        // A minus or dot belongs to a number only when a digit follows, so -5 and .5 are numbers.
        if (c.isDigit() || ((c == u'-' || c == u'.') && at_ + 1 < text_.size() && text_[at_ + 1].isDigit()))
            return Token{Token::Number, word(true)};
        // Keywords such as AND, OR, IS, NOT, NULL, LIKE, TRUE and FALSE come out as Name tokens
        // and are told apart later by isWord.
        if (c.isLetter() || c == u'_')
            return Token{Token::Name, word(false)};
        fail(text_, QStringLiteral("Unexpected character"));
    }

    // A doubled quote stands for one quote character, so 'it''s' reads as it's; reaching the end
    // without a closing quote raises.
    QString quoted(QChar quote)
    {
        QString out;
        for (++at_; at_ < text_.size(); ++at_) {
            if (text_[at_] == quote) {
                if (at_ + 1 < text_.size() && text_[at_ + 1] == quote) {
                    out += quote;
                    ++at_;
                    continue;
                }
                ++at_;
                return out;
            }
            out += text_[at_];
        }
        fail(text_, QStringLiteral("Unterminated text"));
    }

    // Takes the text up to the first closing character after the opening one; there is no way to
    // write that character inside.
    QString until(QChar end)
    {
        const int close = text_.indexOf(end, at_ + 1);
        if (close < 0)
            fail(text_, QStringLiteral("Unterminated literal"));
        const QString inner = text_.mid(at_ + 1, close - at_ - 1).trimmed();
        at_ = close + 1;
        return inner;
    }

    QString operatorText()
    {
        static const QStringList two = {QStringLiteral("<>"), QStringLiteral("<="), QStringLiteral(">="),
                                        QStringLiteral("!=")};
        const QString pair = text_.mid(at_, 2);
        at_ += two.contains(pair) ? 2 : 1;
        return two.contains(pair) ? pair : pair.left(1);
    }

    // Takes letters, digits and underscores, and dots too for numbers; literalValue then raises
    // for a number word that does not parse, such as 1.2.3.
    QString word(bool number)
    {
        const int start = at_;
        ++at_;
        while (at_ < text_.size()
               && (text_[at_].isLetterOrNumber() || text_[at_] == u'_' || (number && text_[at_] == u'.')))
            ++at_;
        return text_.mid(start, at_ - start);
    }

    const QString& text_;
    int at_ = 0;
};

// Matches Name tokens only, ignoring case, so a quoted 'and' is never a keyword.
bool isWord(const Token& t, const char* word)
{
    return t.kind == Token::Name && t.text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
}

// An unquoted name on the right of an operator is never a field: only TRUE, FALSE and NULL are
// accepted there.
QVariant literalValue(const Token& t, const QString& text)
{
    switch (t.kind) {
    case Token::Number: {
        bool ok = false;
        const double d = t.text.toDouble(&ok);
        if (!ok)
            fail(text, QStringLiteral("Bad number"));
        return d;
    }
    case Token::Text:
        return t.text;
    // Date literals go through asDateTime, so they accept the same forms as date values.
    case Token::Date: {
        const QDateTime dt = asDateTime(t.text);
        if (!dt.isValid())
            fail(text, QStringLiteral("Bad date"));
        return dt;
    }
    case Token::Name:
        if (isWord(t, "true") || isWord(t, "false"))
            return isWord(t, "true");
        if (isWord(t, "null"))
            return QVariant();
        break;
    default:
        break;
    }
    fail(text, QStringLiteral("Value expected"));
}

// * and % match any run of characters; every other character, ? and _ included, matches only
// itself. The whole value must match, ignoring case: 'ab*' matches "ABC" but not "xab".
bool likeMatches(const QVariant& value, const QString& pattern)
{
    QString rx;
    for (const QChar c : pattern)
        rx += (c == u'*' || c == u'%') ? QStringLiteral(".*") : QRegularExpression::escape(QString(c));
    const QRegularExpression re(QRegularExpression::anchoredPattern(rx),
                                QRegularExpression::CaseInsensitiveOption);
    return re.match(value.toString()).hasMatch();
}

RowPredicate comparison(int column, const QString& op, const QVariant& literal)
{
    // Against NULL, = selects null values and any other operator selects non-null ones, which is
    // how IS NOT NULL arrives here as <>.
    if (isNull(literal)) {
        const bool wantNull = (op == QLatin1String("="));
        return [=](const QVariantList& row) { return isNull(row.value(column)) == wantNull; };
    }
    // LIKE arrives as a Name token, so its operator text is matched ignoring case; a null value
    // never matches a pattern.
    if (op.compare(QLatin1String("like"), Qt::CaseInsensitive) == 0) {
        const QString pattern = literal.toString();
        return [=](const QVariantList& row) { return !isNull(row.value(column)) && likeMatches(row.value(column), pattern); };
    }
    // The collator is held through shared_ptr, so every copy of the returned predicate uses the
    // same one.
    auto collator = std::make_shared<QCollator>(textCollator());
    return [=](const QVariantList& row) {
        const QVariant v = row.value(column);
        // A null value fails every operator, <> included.
        if (isNull(v))
            return false;
        const int c = compareValues(v, literal, *collator);
        if (op == QLatin1String("="))
            return c == 0;
        if (op == QLatin1String("<>") || op == QLatin1String("!="))
            return c != 0;
        if (op == QLatin1String("<"))
            return c < 0;
        if (op == QLatin1String(">"))
            return c > 0;
        if (op == QLatin1String("<="))
            return c <= 0;
        // Anything still unmatched is >=.
        return c >= 0;
    };
}

// Recursive descent over: expr := and (OR and)*; and := primary (AND primary)*.
class Parser {
public:
    // Tokenizes the whole text up front, so an unexpected character raises before any field is
    // looked up.
    Parser(const QString& text, const ColumnLookup& columnOf)
        : text_(text), columnOf_(columnOf), tokens_(Tokenizer(text).run()) {}

    RowPredicate run()
    {
        RowPredicate p = orExpression();
        if (peek().kind != Token::End)
            fail(text_, QStringLiteral("Unexpected text"));
        return p;
    }

private:
    const Token& peek() const { return tokens_[at_]; }
    // Never moves past the End token, so takes at the end keep returning End and the checks that
    // follow raise.
    Token take() { return tokens_[at_ < tokens_.size() - 1 ? at_++ : at_]; }

    // OR binds looser than AND: a = 1 OR b = 2 AND c = 3 groups as a = 1 OR (b = 2 AND c = 3).
    // Each step wraps the predicates built so far in a new closure, and || stops at the first true
    // part.
    RowPredicate orExpression()
    {
        RowPredicate left = andExpression();
        while (isWord(peek(), "or")) {
            take();
            RowPredicate right = andExpression();
            left = [left, right](const QVariantList& row) { return left(row) || right(row); };
        }
        return left;
    }

    RowPredicate andExpression()
    {
        RowPredicate left = primary();
        while (isWord(peek(), "and")) {
            take();
            RowPredicate right = primary();
            left = [left, right](const QVariantList& row) { return left(row) && right(row); };
        }
        return left;
    }

    RowPredicate primary()
    {
        if (peek().kind == Token::Open) {
            take();
            RowPredicate inner = orExpression();
            if (take().kind != Token::Close)
                fail(text_, QStringLiteral("Missing )"));
            return inner;
        }
        // Outside parentheses a condition must start with a field name; an unknown name raises
        // unknownField, not wrongArguments.
        const Token name = take();
        if (name.kind != Token::Name)
            fail(text_, QStringLiteral("Field name expected"));
        const int column = columnOf_(name.text);
        if (column < 0)
            throw RuntimeError(errors::unknownField, QStringLiteral("Unknown field %1").arg(name.text), kSource);
        return condition(column);
    }

    RowPredicate condition(int column)
    {
        const Token op = take();
        // IS NULL and IS NOT NULL become = and <> against a null literal.
        if (isWord(op, "is")) {
            const bool negated = isWord(peek(), "not");
            if (negated)
                take();
            if (!isWord(take(), "null"))
                fail(text_, QStringLiteral("NULL expected"));
            return comparison(column, negated ? QStringLiteral("<>") : QStringLiteral("="), QVariant());
        }
        // LIKE is a Name token, so it is accepted here alongside operator tokens.
        if (op.kind != Token::Operator && !isWord(op, "like"))
            fail(text_, QStringLiteral("Operator expected"));
        return comparison(column, op.text, literalValue(take(), text_));
    }

    const QString& text_;
    const ColumnLookup& columnOf_;
    QList<Token> tokens_;
    qsizetype at_ = 0;
};

}  // namespace

RowPredicate parseCriteria(const QString& text, const ColumnLookup& columnOf)
{
    // Blank text accepts every row without tokenizing.
    if (text.trimmed().isEmpty())
        return [](const QVariantList&) { return true; };
    return Parser(text, columnOf).run();
}

QList<SortKey> parseSort(const QString& text, const ColumnLookup& columnOf)
{
    QList<SortKey> keys;
    // Each comma-separated part is a field name with an optional ASC or DESC as its last word;
    // empty parts are skipped.
    for (const QString& part : text.split(u',', Qt::SkipEmptyParts)) {
        QStringList words = part.trimmed().split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
        if (words.isEmpty())
            continue;
        SortKey key;
        const QString last = words.last().toUpper();
        // A lone word is always taken as the field, so a field named Desc can be sorted on.
        if (words.size() > 1 && (last == QLatin1String("ASC") || last == QLatin1String("DESC"))) {
            key.descending = (last == QLatin1String("DESC"));
            words.removeLast();
        }
        // Words are rejoined with one space each, and square brackets around the whole name are
        // dropped: [Order   Date] DESC looks up Order Date.
        QString field = words.join(u' ');
        if (field.startsWith(u'[') && field.endsWith(u']'))
            field = field.mid(1, field.size() - 2);
        key.column = columnOf(field);
        if (key.column < 0)
            throw RuntimeError(errors::unknownField, QStringLiteral("Unknown field %1").arg(field), kSource);
        keys.append(key);
    }
    return keys;
}

}  // namespace data::expr
