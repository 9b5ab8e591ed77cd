#pragma once
#include "FindingsProtocol.h"

#include <QDialog>
#include <QHash>
#include <QList>
#include <optional>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
namespace data {
class DataGrid;
class Recordset;
}
namespace report {
class ReportPreview;
}

// The modal pricing window "Zjišťovací protokol": the selected reports priced in memory from
// their operators' price lists, the total, and "Tisk", which stores the findings protocol.
class frmRevize_fakturace : public QDialog {
    Q_OBJECT
public:
    explicit frmRevize_fakturace(QWidget* parent = nullptr);
    ~frmRevize_fakturace() override;

    // Restricts Revize_hromadna and Revize_hromadna_cena to the reports and prices them, under
    // the wait cursor; a failure is logged and shown, and false returned.
    bool openOn(const QList<qint64>& reportIds);

    // Handlers.
    void grdRevize_RowColChange();
    void grdRevize_HeadClick(int col);
    void Text2_Change(int index);
    void Command1_Click(int index);   // 0 "Tisk"

    // Controls.
    QLineEdit* Text3(int index) const { return header_.value(index); }
    QLineEdit* Text2(int index) const { return index == 3 ? volume_ : index == 2 ? price_ : nullptr; }
    QLineEdit* txtNazev() const { return vessel_.value(0); }
    QLineEdit* Text1(int index) const { return vessel_.value(index); }
    data::DataGrid* grdRevize() const { return reports_; }
    data::DataGrid* grdTNS_prostory() const { return spaces_; }
    QGroupBox* Frame4() const { return spaceFrame_; }
    QLabel* lblRevize(int) const { return listCaption_; }
    QLabel* Label2(int) const { return total_; }
    QCheckBox* chkZP() const { return zp_; }
    QCheckBox* chkPP() const { return pp_; }
    QPushButton* Command1(int) const { return print_; }

    // The price of a report as held in memory; nothing when it is not priced.
    std::optional<inspections::pricing::Quote> quoteOf(qint32 report) const;
    double total() const;
    // The stored protocol after "Tisk"; 0 before.
    qint32 storedProtocol() const { return storedId_; }

    static constexpr int kWidth = 13200, kHeight = 8850;

private:
    // What the window holds for one report: the volume it is priced by and its price.
    struct Entry {
        QString volume;
        std::optional<inspections::pricing::Quote> quote;
        bool hasSpaces = false;
    };

    void buildHeader();
    void buildVessel();
    void buildLists();
    void Form_Load();
    void priceSelection();
    static Entry priced(const inspections::pricing::PriceLists& priceLists, double largestVolume, qint32 operatorId,
                        const QString& druh);
    void reprice(Entry& entry, qint32 operatorId, const QString& druh);
    void showEntry(const Entry& entry);
    void showTotal();
    qint32 currentReport() const;
    // Refuses or asks as the selection and the header need; the date of issue (a date or Null)
    // when "Tisk" may store.
    std::optional<QVariant> confirmedIssueDate(const data::Recordset& rs) const;
    inspections::ProtocolDraft draftOf(const data::Recordset& rs, const QVariant& issueDate) const;
    bool storeAndClose();

    QList<qint32> ids_;
    QHash<qint32, Entry> entries_;
    QString proposedNumber_;
    qint32 storedId_ = 0;

    QList<QLineEdit*> header_;   // by design index
    QList<QLineEdit*> vessel_;   // 0 txtNazev, 1 and 2 Text1
    QGroupBox* spaceFrame_ = nullptr;
    data::DataGrid* spaces_ = nullptr;
    data::DataGrid* reports_ = nullptr;
    QLabel* listCaption_ = nullptr;
    QLineEdit* volume_ = nullptr;
    QLineEdit* price_ = nullptr;
    QLabel* total_ = nullptr;
    QCheckBox* zp_ = nullptr;
    QCheckBox* pp_ = nullptr;
    QPushButton* print_ = nullptr;
};

namespace inspections {

// What pricing ended with: the stored protocol (0: none) and the protocol previews shown.
struct PricingOutcome {
    qint32 protocolId = 0;
    QList<report::ReportPreview*> previews;
};

// Opens the pricing window on the reports in the list's order and shows the protocols chosen
// after "Tisk". With no report it only asks the user to select one.
PricingOutcome openPricing(const QList<qint64>& reportIds);

// "Zjišťovací protokol" of the report list's popup: pricing of the reports selected in the list,
// which is read again after a stored protocol and returns to the report it stood on.
void priceSelectedReports();

}  // namespace inspections
