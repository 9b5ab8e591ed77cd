#pragma once
#include <QString>
#include <QStringList>

// count names made of pattern with %1 the numbers 1 to count.
inline QStringList numberedNames(const QString& pattern, int count)
{
    QStringList names;
    for (int i = 1; i <= count; ++i)
        names << pattern.arg(i);
    return names;
}
