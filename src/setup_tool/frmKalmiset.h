#pragma once
#include <QWidget>

class QGroupBox;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

// The set-up tool's menu: seven actions, a description of the chosen one, Continue and Cancel.
class frmKalmiset : public QWidget {
    Q_OBJECT
public:
    explicit frmKalmiset(QWidget* parent = nullptr);

    void OptionClick(int index);        // 1..7
    void cmdPokracovat_Click();
    void Command2_Click();
    int selectedOption() const;         // 0 when none

    static QString caption(int index);
    static QString description(int index);

    QGroupBox* Frame1 = nullptr;
    QRadioButton* Option[8] = {};        // Option[1] .. Option[7]
    QPlainTextEdit* txtPopis = nullptr;
    QPushButton* Command2 = nullptr;
    QPushButton* cmdPokracovat = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool ending_ = false;
};
