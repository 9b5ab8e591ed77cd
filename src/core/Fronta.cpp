/*
 * Keeps a fixed number of text slots as a sliding queue: each DoFronty drops the oldest slot and
 * appends the new text. For example, setPocetPrvku(50) gives 51 slots.
 */
#include "Fronta.h"

Fronta::Fronta() : entries_(1) {}

void Fronta::setPocetPrvku(quint8 highestIndex)
{
    count_ = highestIndex;
    entries_.resize(int(highestIndex) + 1);
}

void Fronta::DoFronty(const QString& text)
{
    entries_.removeFirst();
    entries_.append(text);
}

QString Fronta::VypisFronty() const
{
    QString dump;
    for (const QString& entry : entries_) {
        if (!entry.isEmpty())
            dump += entry + QStringLiteral("\r\n");
    }
    return dump;
}
