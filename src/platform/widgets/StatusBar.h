#pragma once
#include <QList>
#include <QStatusBar>

class QLabel;

namespace data {

// A status bar of text panels, counted from 1.
class StatusBar : public QStatusBar {
    Q_OBJECT
public:
    explicit StatusBar(QWidget* parent = nullptr);

    int addPanel(const QString& text = {}, int widthTwips = 0);   // 0: stretches
    int panelCount() const;
    QString panelText(int panel) const;
    void setPanelText(int panel, const QString& text);
    // Whether the panel is shown while the bar is (a hidden panel leaves no gap).
    bool panelVisible(int panel) const;
    void setPanelVisible(int panel, bool visible);

private:
    QLabel* label(int panel) const;

    QList<QLabel*> panels_;
};

}  // namespace data
