#pragma once
#include <QString>
#include <QWidget>

class QTextEdit;
class frmMain;

// The documents viewer "Dokumenty": one rich-text box at its design place and size, whatever
// the window's size. One viewer at a time; closing it unloads it.
class frmTexty : public QWidget {
    Q_OBJECT
public:
    explicit frmTexty(QWidget* parent = nullptr);
    ~frmTexty() override;

    // The loaded viewer, or nullptr.
    static frmTexty* loaded();
    // The loaded viewer, loaded first when it is not (as a child window of main when given).
    static frmTexty* load(frmMain* main);

    QTextEdit* rtbText() const { return rtbText_; }

    static constexpr char kPlaceholder[] = "Probíhá načítání dokumentu";

private:
    QTextEdit* rtbText_ = nullptr;
};

// A document command of the main window: under its identity and the error convention, sets
// the caption when one is given, shows the viewer maximized with the placeholder, then the
// document of that id from Texty when it has a row.
void showDocument(frmMain* main, int id, const QString& caption, const QString& identity);
