#pragma once
#include "platform/BusyPulse.h"

#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>

class QWidget;

// Windows that the user closed while long work ran: they stay open through the work and are
// closed, from the event loop, once this ends, so after whatever the caller tells of the outcome.
class HeldCloses {
public:
    // told runs when the first close is held, so that the user hears of it at once.
    explicit HeldCloses(std::function<void()> told = {});
    ~HeldCloses();
    HeldCloses(const HeldCloses&) = delete;
    HeldCloses& operator=(const HeldCloses&) = delete;

    void hold(QWidget* window);

private:
    std::function<void()> told_;
    QList<QPointer<QWidget>> windows_;
};

// While long work runs on the windows' thread, its beats (busy::pulse) let the windows repaint;
// a key press or a click made meanwhile is dropped, never delivered to whatever opens after.
// A window closed meanwhile goes to closes: what its closing asks could not be answered now.
// Timers and sockets wait until the work is done.
class PaintedWhileBusy : public QObject {
public:
    explicit PaintedWhileBusy(HeldCloses& closes);
    ~PaintedWhileBusy() override;
    PaintedWhileBusy(const PaintedWhileBusy&) = delete;
    PaintedWhileBusy& operator=(const PaintedWhileBusy&) = delete;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    busy::BusyKeeper keeper_;
    HeldCloses& closes_;
};
