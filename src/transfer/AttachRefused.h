#pragma once
#include "platform/RuntimeError.h"

#include <QString>

namespace kalmiset {

// The reason why a database could not be made, used or filled by the set-up tool; its text is
// meant for the user.
class AttachRefused : public RuntimeError {
public:
    explicit AttachRefused(const QString& why);
};

}  // namespace kalmiset
