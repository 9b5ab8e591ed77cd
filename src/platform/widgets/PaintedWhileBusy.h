#pragma once
#include "platform/BusyPulse.h"

#include <QObject>

// While long work runs on the windows' thread, its beats (busy::pulse) let the windows repaint;
// a key press or a click made meanwhile is dropped, never delivered to whatever opens after.
// Timers and sockets wait until the work is done.
class PaintedWhileBusy : public QObject {
public:
    PaintedWhileBusy();
    ~PaintedWhileBusy() override;
    PaintedWhileBusy(const PaintedWhileBusy&) = delete;
    PaintedWhileBusy& operator=(const PaintedWhileBusy&) = delete;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    busy::BusyKeeper keeper_;
};
