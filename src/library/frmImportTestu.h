#pragma once
#include "QuestionImport.h"

#include <QWidget>

class QLabel;
class QPushButton;
class QRadioButton;
class frmMain;

// The import window "Import testových otázek do databáze": a separate window that fetches the
// question archive from the server or from a chosen file and replaces the question bank.
class frmImportTestu : public QWidget {
    Q_OBJECT
public:
    explicit frmImportTestu(QWidget* parent = nullptr);
    ~frmImportTestu() override;

    static frmImportTestu* open();
    static frmImportTestu* instance();

    // Limits of the download and the extraction (tests shorten the time-out).
    static void setLimits(const library::ImportLimits& limits);

    void optDisketa_Click();
    void optInet_Click();
    void cmdProchazet_Click();
    void Command1_Click();

    QRadioButton* optInet() const { return optInet_; }
    QRadioButton* optDisketa() const { return optDisketa_; }
    QPushButton* cmdProchazet() const { return cmdProchazet_; }
    QPushButton* Command1() const { return command1_; }
    QLabel* lblSoubor() const { return lblSoubor_; }
    QLabel* lblZprava() const { return lblZprava_; }
    QString chosenFile() const { return chosenFile_; }

    static constexpr char kDone[] = "Import testových otázek byl dokončen.";
    static constexpr char kFailed[] = "Při importování došlo k chybě, nelze pokračovat.";

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void runImport();
    // The failure message with the reason on its second line.
    void showFailure(const QString& reason);

    QRadioButton* optInet_ = nullptr;
    QRadioButton* optDisketa_ = nullptr;
    QPushButton* cmdProchazet_ = nullptr;
    QPushButton* command1_ = nullptr;
    QLabel* lblSoubor_ = nullptr;
    QLabel* lblZprava_ = nullptr;
    QString chosenFile_;   // the file dialog's file name; kept when the source changes
};
