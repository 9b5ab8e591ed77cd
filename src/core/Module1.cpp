/*
 * Holds the single program-wide Module1State, created on first use; resetModule1 assigns fresh
 * defaults.
 */
#include "Module1.h"

Module1State& Module1()
{
    static Module1State state;
    return state;
}

void resetModule1() { Module1() = Module1State(); }
