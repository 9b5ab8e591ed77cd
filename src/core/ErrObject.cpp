/*
 * Keeps the current error's fields and a stack of saved copies of four of them. Push appends
 * Number, Description, HelpFile and HelpContext, and Pop copies the last entry back and removes
 * it. The stack starts with one entry that Pop never removes.
 */
#include "ErrObject.h"

#include "platform/RuntimeError.h"

namespace {
constexpr int kOutOfStackSpace = 28;
}

ErrObject::ErrObject() : stack_(1) {}

void ErrObject::Clear()
{
    Number = 0;
    Description.clear();
    HelpFile.clear();
    HelpContext = 0;
    Source.clear();
    Erl = 0;
}

void ErrObject::Push()
{
    stack_.append(Saved{Description, HelpContext, HelpFile, Number});
}

void ErrObject::Pop()
{
    const Saved& top = stack_.last();
    Description = top.description;
    HelpContext = top.helpContext;
    HelpFile = top.helpFile;
    Number = top.number;
    if (stack_.size() <= 1)
        throw RuntimeError(kOutOfStackSpace, QStringLiteral("Out of stack space"), QStringLiteral("ErrObject"));
    stack_.removeLast();
}

void ErrObject::Raise(const RuntimeError& error)
{
    // Clearing first resets HelpFile and HelpContext, which a RuntimeError does not carry.
    Clear();
    Number = error.number();
    Description = error.description();
    Source = error.source();
    Erl = error.line();
}
