#pragma once
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

// Whether a message fits a message box on one screen however long the outside texts in it were:
// a box breaks lines only at blanks, so a run without one sets its width, and the characters
// and lines set its height. The limits leave room for the message's own words and a path.
inline ::testing::AssertionResult fitsOnOneScreen(const QString& message)
{
    constexpr qsizetype kMostChars = 2000;
    constexpr qsizetype kMostLines = 25;
    constexpr qsizetype kLongestRun = 150;
    if (message.isEmpty())
        return ::testing::AssertionFailure() << "no message";
    const QStringList lines = message.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
    qsizetype longestRun = 0;
    for (const QString& run : message.split(QRegularExpression(QStringLiteral("\\s+"))))
        longestRun = qMax(longestRun, run.size());
    if (message.size() <= kMostChars && lines.size() <= kMostLines && longestRun <= kLongestRun)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << message.size() << " characters, " << lines.size() << " lines, a run of "
                                         << longestRun << " characters without a blank: "
                                         << message.left(200).toStdString() << "…";
}
