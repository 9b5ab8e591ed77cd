#pragma once
#include <QDialog>
#include <QList>
#include <QString>
#include <memory>

class QLineEdit;
class QPushButton;
namespace data {
class DataGrid;
class Recordset;
}   // namespace data

// A modal pick-list of frequent texts: the user ticks rows and may type an own
// text; "Přidat" appends the ticked texts, then the own text, to one list of
// the report. The ticks belong to this window: they start cleared and never
// reach the shared rows.
class PickListWindow : public QDialog {
    Q_OBJECT
public:
    // One pick-list: its window, source of frequent texts and the report list it
    // fills.
    struct Design {
        const char* name;
        const char* caption;
        const char* source;
        struct Column {
            const char* field;
            const char* caption;
        } columns[3];   // the tick (pridat) is always the third
        const char* target;       // the list's table
        const char* targetText;   // and its text column
    };

    void Form_Load();
    void grdZavady_zdroj_ButtonClick(int col);
    void Command1_Click(int index);   // 0 "Přidat", 1 "Storno"
    // The own-text box takes typed and the focus, so that further keys go on with it.
    void continueOwnText(const QString& typed);
    // Shows the window modally and handles no input until it has the keyboard: keys typed
    // meanwhile wait for it instead of reaching the window it blocks, which drops them.
    void takeKeyboard();

    data::DataGrid* grdZavady_zdroj() const { return grid_; }
    QLineEdit* txtVlastni() const { return ownText_; }
    QPushButton* Command1(int index) const { return buttons_.value(index); }
    // The texts "Přidat" appends, in order: ticked rows of the source, then the
    // own text.
    QStringList chosenTexts() const;

    static constexpr int kWidth = 11865, kHeight = 8535;
    ~PickListWindow() override;

protected:
    PickListWindow(const Design& design, qint32 report, QWidget* parent);
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    const Design& design_;
    qint32 report_;
    std::shared_ptr<data::Recordset> rows_;   // the source's rows with the window's ticks
    data::DataGrid* grid_ = nullptr;
    QLineEdit* ownText_ = nullptr;
    QList<QPushButton*> buttons_;
    bool keepTypedStart_ = false;   // the box's first focus must not select the carried text
};

// Frequent defects, for the report's state list.
class frmZavady_zdroj : public PickListWindow {
    Q_OBJECT
public:
    explicit frmZavady_zdroj(qint32 report, QWidget* parent = nullptr);
};

// Frequent statements on further operation.
class frmVyjadreni_zdroj : public PickListWindow {
    Q_OBJECT
public:
    explicit frmVyjadreni_zdroj(qint32 report, QWidget* parent = nullptr);
};

// Frequent recommendations, for the report's notes.
class frmDoporuceni_zdroj : public PickListWindow {
    Q_OBJECT
public:
    explicit frmDoporuceni_zdroj(qint32 report, QWidget* parent = nullptr);
};

namespace inspections {

// The pick-list of the editor's list (0 state, 1 statements, 2 notes) for a
// report.
std::unique_ptr<PickListWindow> pickListFor(int list, qint32 report, QWidget* parent);

}   // namespace inspections
