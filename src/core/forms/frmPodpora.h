#pragma once
#include <QWidget>

class QMdiArea;
class QTextEdit;

// The support notes: one read-only rich-text box filling the window.
class frmPodpora : public QWidget {
    Q_OBJECT
public:
    explicit frmPodpora(QWidget* parent = nullptr);

    // Loads an RTF file named without a folder from the program folder (a path is taken as it is).
    void setFileName(const QString& name);
    QString fileName() const { return fileName_; }

    QTextEdit* RichTextBox = nullptr;
    QSize sizeHint() const override;   // the design's client area

    // The box: the window's outer size less 70 by 390 twips.
    void Form_Resize();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QString fileName_;
};

inline constexpr char kSupportNotesFile[] = "Podpora_MSDE.rtf";

// The main program's notes window with Podpora_MSDE.rtf: a child window of area, or a window
// of its own without one. One instance: a second call brings it forward.
frmPodpora* showSupportWindow(QMdiArea* area = nullptr);
