#pragma once
#include <QWidget>

class QTextBrowser;
class frmMain;
class frmPlocha;

// The portal page: a child window showing preswik/default.htm from the program folder,
// captioned with the portal's web address.
class frmPreswik : public QWidget {
    Q_OBJECT
public:
    explicit frmPreswik(QWidget* parent = nullptr);
    ~frmPreswik() override;

    static frmPreswik* loaded();
    QTextBrowser* brwPreswik() const { return brwPreswik_; }

    static const char* const kPortalAddress;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QTextBrowser* brwPreswik_ = nullptr;
};

// Shows the portal window; the first show loads it at 90 % of the desktop's size, centred over
// the desktop, later shows only bring it to the front.
void showPortal(frmMain* main, QWidget* desktop);
