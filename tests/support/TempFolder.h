#pragma once
#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// A throwaway folder that a test uses as its program folder.
class TempFolder {
public:
    TempFolder() { EXPECT_TRUE(dir_.isValid()); }
    QString path() const { return dir_.path(); }
    QString file(const QString& name) const { return QDir(dir_.path()).filePath(name); }

private:
    QTemporaryDir dir_;
};
