#pragma once
#include <QFile>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

// Caps the process's address space at its present size plus `extra` bytes while it lives: a
// runaway allocation then fails inside the test instead of taking the machine's memory.
class AddressSpaceCap {
public:
    explicit AddressSpaceCap(qint64 extra)
    {
        EXPECT_EQ(getrlimit(RLIMIT_AS, &saved_), 0);
        rlimit capped = saved_;
        capped.rlim_cur = rlim_t(presentSize() + extra);
        EXPECT_EQ(setrlimit(RLIMIT_AS, &capped), 0);
    }
    ~AddressSpaceCap() { setrlimit(RLIMIT_AS, &saved_); }
    AddressSpaceCap(const AddressSpaceCap&) = delete;
    AddressSpaceCap& operator=(const AddressSpaceCap&) = delete;

private:
    static qint64 presentSize()
    {
        QFile statm(QStringLiteral("/proc/self/statm"));
        EXPECT_TRUE(statm.open(QIODevice::ReadOnly));
        return statm.readAll().split(' ').value(0).toLongLong() * sysconf(_SC_PAGESIZE);
    }

    rlimit saved_ {};
};
