#pragma once
#include "InspectionRecord.h"

#include <QDialog>
#include <QString>

class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;

// The modal photo dialog of one photo row: the user picks a JPEG file by drive, folder and
// file list and stores it as the row's photo ("Uložit"), or removes the stored one ("Smazat").
class frmFoto_editace : public QDialog {
    Q_OBJECT
public:
    explicit frmFoto_editace(qint32 photoRow, QWidget* parent = nullptr);

    void Form_Load();
    void Drive1_Change();
    void Dir1_Change();
    void File1_Click();
    void Command1_Click();   // "Uložit"
    void Command2_Click();   // "Smazat"
    void Picture1_DblClick();

    // The folder the folder list shows; setting it moves the file list too.
    QString dirPath() const { return dirPath_; }
    void setDirPath(const QString& path);

    QComboBox* Drive1() const { return drives_; }
    QListWidget* Dir1() const { return folders_; }
    QListWidget* File1() const { return files_; }
    QLabel* Label1() const { return size_; }
    QLabel* Picture1() const { return preview_; }
    QPushButton* Command1() const { return store_; }
    QPushButton* Command2() const { return remove_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showPreview(const QString& file);

    qint32 photoRow_;
    inspections::CheckedPhoto chosen_;   // the file last clicked, decoded for the preview
    QString dirPath_;
    QComboBox* drives_ = nullptr;
    QListWidget* folders_ = nullptr;
    QListWidget* files_ = nullptr;
    QLabel* size_ = nullptr;
    QLabel* preview_ = nullptr;
    QPushButton* store_ = nullptr;
    QPushButton* remove_ = nullptr;
};

namespace inspections {

// "Velikost <n> KB" for a file of this many bytes (thousands, halves to even).
QString photoSizeText(qint64 bytes);

}  // namespace inspections
