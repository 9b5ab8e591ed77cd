#pragma once

// The forms are laid out in twips for a small dialog font; the whole program uses Arial 8 pt
// (Liberation Sans, same metrics) so captions fit where the designs put them.
namespace designfont {
void apply();
}
