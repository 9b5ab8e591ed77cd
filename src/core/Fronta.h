#pragma once
#include <QString>
#include <QStringList>

// Fixed-length queue of texts: the call trace of the most recently entered procedures.
class Fronta {
public:
    Fronta();

    quint8 PocetPrvku() const { return count_; }
    void setPocetPrvku(quint8 highestIndex);

    void DoFronty(const QString& text);
    QString VypisFronty() const;  // oldest first, each entry followed by CR LF, empty ones skipped

private:
    quint8 count_ = 0;
    QStringList entries_;
};
