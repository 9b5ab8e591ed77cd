#pragma once
#include <QStringList>
#include <QTabBar>

namespace data {

// Tabs with captions; SelectedItem counts from 1 (0: none).
class TabStrip : public QTabBar {
    Q_OBJECT
public:
    explicit TabStrip(QWidget* parent = nullptr);

    void setCaptions(const QStringList& captions);
    QString caption(int item) const;
    int SelectedItem() const;
    void setSelectedItem(int item);

signals:
    void Click();   // the selected tab changed, by the user or by code
};

}  // namespace data
