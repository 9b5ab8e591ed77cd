#pragma once
#include <QDialog>

class QLabel;
class QScrollBar;

// The modal viewer of one photo at full size, with scroll bars where it exceeds the window.
class frmFotodokumentace : public QDialog {
    Q_OBJECT
public:
    explicit frmFotodokumentace(const QString& file, QWidget* parent = nullptr);

    void Form_Load();
    void Form_Resize();

    QWidget* Picture1() const { return viewport_; }
    QLabel* Picture2() const { return picture_; }
    QScrollBar* HScroll1() const { return horizontal_; }
    QScrollBar* VScroll1() const { return vertical_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QString file_;
    QWidget* viewport_ = nullptr;
    QLabel* picture_ = nullptr;
    QScrollBar* horizontal_ = nullptr;
    QScrollBar* vertical_ = nullptr;
};
