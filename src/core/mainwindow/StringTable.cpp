/*
 * Loads a table of numbered texts from a Qt resource once, on first use, and answers lookups by
 * id. find returns nothing for an unknown id, while text raises an error instead.
 * Nacti_texty_zdroju walks a window's actions and child widgets and swaps their numeric titles,
 * captions and tooltips for the table's texts, using the same hash built in entries.
 */
#include "StringTable.h"

#include "platform/RuntimeError.h"

#include <QAbstractButton>
#include <QAction>
#include <QFile>
#include <QGroupBox>
#include <QHash>
#include <QLabel>
#include <QWidget>

// Q_INIT_RESOURCE must not be used inside a namespace, so it sits in this global helper, which is
// called from the anonymous namespace below.
static void initStringResource() { Q_INIT_RESOURCE(strings); }

namespace {

constexpr int kResourceNotFound = 326;

const QHash<int, QString>& entries()
{
    // The function-local static is built once, on the first call. If the resource fails to open,
    // the table stays empty for the rest of the run and every find returns nullopt.
    static const QHash<int, QString> table = [] {
        initStringResource();
        QHash<int, QString> t;
        QFile file(QStringLiteral(":/strings/strings.tsv"));
        if (!file.open(QIODevice::ReadOnly))
            return t;
        // Each line is "id<TAB>text". A line with no tab, or with a non-integer before the first
        // tab, is skipped. A later line with the same id replaces the earlier one, because
        // QHash::insert overwrites.
        const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
        for (QString line : lines) {
            // Strips the CR left by CRLF line ends so that it does not end up at the end of the
            // text.
            if (line.endsWith(QLatin1Char('\r')))
                line.chop(1);
            if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
                continue;
            const qsizetype tab = line.indexOf(QLatin1Char('\t'));
            bool ok = false;
            const int id = line.left(tab).toInt(&ok);
            // tab > 0 also rejects a line that starts with a tab, which would have an empty id.
            if (tab > 0 && ok)
                t.insert(id, line.mid(tab + 1));
        }
        return t;
    }();
    return table;
}

// A text taken as a whole number; anything else (an empty text too) fails.
std::optional<int> asInteger(const QString& text)
{
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    return ok ? std::optional<int>(n) : std::nullopt;
}

// The number at the start of a text, 0 when it does not start with one.
int leadingInteger(const QString& text)
{
    const QString t = text.trimmed();
    qsizetype end = 0;
    while (end < t.size() && t.at(end).isDigit())
        ++end;
    // For example, " 12abc" gives 12 and "x5" gives 0. A digit run too long for int makes toInt
    // return 0, and so does no id.
    return end == 0 ? 0 : t.left(end).toInt();
}

std::optional<QString> textOf(const std::optional<int>& id)
{
    if (!id)
        return std::nullopt;
    return StringTable::find(*id);
}

QString tagOf(const QObject* o) { return o->property("Tag").toString(); }

void applyToWidget(QWidget* w)
{
    // A label's tag must be a whole integer, not just start with one. Because of the return, a
    // label's tooltip is never translated.
    if (auto* label = qobject_cast<QLabel*>(w)) {
        if (const auto t = textOf(asInteger(tagOf(label))))
            label->setText(*t);
        return;
    }
    // For buttons and group boxes only the leading number of the tag counts, so "12abc" maps to id
    // 12. Other widget types with a matching tag are left unchanged.
    if (const int n = leadingInteger(tagOf(w)); n > 0) {
        if (const auto t = StringTable::find(n)) {
            if (auto* button = qobject_cast<QAbstractButton*>(w))
                button->setText(*t);
            else if (auto* box = qobject_cast<QGroupBox*>(w))
                box->setTitle(*t);
        }
    }
    // Replaced only when the tooltip starts with an id found in the table. A tooltip of ordinary
    // words starts with no digit and is kept.
    if (const int n = leadingInteger(w->toolTip()); n >= 1) {
        if (const auto t = StringTable::find(n))
            w->setToolTip(*t);
    }
}

}  // namespace

std::optional<QString> StringTable::find(int id)
{
    const auto& t = entries();
    const auto it = t.constFind(id);
    if (it == t.constEnd())
        return std::nullopt;
    return *it;
}

QString StringTable::text(int id)
{
    if (const auto t = find(id))
        return *t;
    // Carries kResourceNotFound in a RuntimeError, so the caller's error handling receives the
    // missing id in the message.
    throw RuntimeError(kResourceNotFound, QStringLiteral("Resource with identifier '%1' not found").arg(id),
                       QStringLiteral("Revize"));
}

int StringTable::count() { return int(entries().size()); }

void Nacti_texty_zdroju(QWidget* frm)
{
    if (!frm)
        return;
    // The window's own Tag gives its title. Then come the actions, whose design text is the id
    // itself, and then every descendant widget, nested ones included, since findChildren searches
    // recursively.
    if (const auto t = textOf(asInteger(tagOf(frm))))
        frm->setWindowTitle(*t);
    // The font ids 20 and 21 are not in the table, so the window keeps its font.
    for (QAction* a : frm->findChildren<QAction*>()) {
        if (a->isSeparator())
            continue;
        if (const auto t = textOf(asInteger(a->text())))
            a->setText(*t);
    }
    for (QWidget* w : frm->findChildren<QWidget*>())
        applyToWidget(w);
}
