#pragma once
#include <QString>
#include <optional>

class QWidget;

// The program's table of Czech texts keyed by number (resources/strings/strings.tsv).
class StringTable {
public:
    static std::optional<QString> find(int id);
    // The text of id; an id that is not in the table raises error 326.
    static QString text(int id);
    static int count();
};

// Replaces the numeric captions of a loaded window by the table's texts; every step that
// fails is skipped. A window or label takes its text from its "Tag" property.
void Nacti_texty_zdroju(QWidget* frm);
