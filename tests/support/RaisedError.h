#pragma once
#include "platform/RuntimeError.h"

#include <QString>
#include <functional>

// The number of the RuntimeError that action raises, 0 when it raises none.
inline int raisedNumber(const std::function<void()>& action, QString* description = nullptr)
{
    try {
        action();
    } catch (const RuntimeError& e) {
        if (description)
            *description = e.description();
        return e.number();
    }
    return 0;
}
