#pragma once
#include "core/Module1.h"
#include "core/faces/MasterdataFaces.h"

// What the register's benchmarks share: a chooser that picks centre 1.
namespace benchdb {

class FirstCentreChooser : public faces::CentreChooser {
public:
    void chooseCentre() override { Module1().aktualni_stredisko = 1; }
};

}  // namespace benchdb
