#include "platform/CzechFormat.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

// The start of the tests of the engines: no window, the program's regional settings.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    czech::applyRegionalSettings();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
