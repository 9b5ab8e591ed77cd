/*
 * Shows the laws window, which fills a combo with categories and lists the matching laws in a
 * grid, by category when the combo text matches a list entry and otherwise by search text on
 * validation or Enter. Moving in the grid fetches the current law's full text, writes it as UTF-8
 * into a page file in the program folder and loads that file into a text browser. The file is
 * removed when the window closes. One window is kept in a guarded static; open() can also resize
 * the browser and the grid once from the main window's size.
 */
#include "frmZakony.h"

#include "ReferenceWindow.h"
#include "core/Common.h"
#include "core/ErrorLog.h"
#include "core/catalogue/Catalogue.h"
#include "core/mainwindow/frmMain.h"
#include "platform/ProgramFolder.h"
#include "platform/RuntimeError.h"
#include "platform/Twips.h"
#include "platform/widgets/DataCombo.h"
#include "platform/widgets/DataGrid.h"
#include "platform/data/Recordset.h"

#include <QCloseEvent>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QTextBrowser>
#include <QUrl>

namespace {

const QString kRozcleneni = QStringLiteral("sqlZakony_rozcleneni");
const QString kVyber = QStringLiteral("sqlZakony_vyber_podle_rozcleneni");
const QString kPlneZneni = QStringLiteral("sqlZakon_plne_zneni_vyber");
const QString kNoText = QStringLiteral("- bez textu -");
const QString kLoading = QStringLiteral("Probíhá načítání, čekejte, prosím...");
// The error number given with RuntimeError when the page file cannot be opened or fully written.
constexpr int kCannotWrite = 75;

QPointer<frmZakony>& loaded()
{
    static QPointer<frmZakony> form;
    return form;
}

}  // namespace

frmZakony::frmZakony(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmZakony"));
    setWindowTitle(QStringLiteral("Právní předpisy"));
    setAttribute(Qt::WA_DeleteOnClose);
    resize(twips::toPixels(11745), twips::toPixels(8010));
    // Each law's text overwrites this same path.
    pageFile_ = programfolder::file(QStringLiteral("zakon.htm"));

    library::captionLabel(this, "Label1", QStringLiteral("Kategorie, vyhledávání:"),
                          twips::rect(120, 120, 1680, 195));
    cboRozcleneni_ = new data::DataCombo(this);
    cboRozcleneni_->setObjectName(QStringLiteral("cboRozcleneni"));
    cboRozcleneni_->setGeometry(twips::rect(1920, 120, 4935, 315));
    web1_ = new QTextBrowser(this);
    web1_->setObjectName(QStringLiteral("Web1"));
    web1_->setOpenLinks(false);
    web1_->setGeometry(twips::rect(120, 2880, 11535, 5055));
    grdZakony_ = new data::DataGrid(this);
    grdZakony_->setObjectName(QStringLiteral("grdZakony"));
    grdZakony_->setGeometry(twips::rect(120, 600, 11535, 1935));
    grdZakony_->setSource(&DE1());
    grdZakony_->setColumns({{QString(), QStringLiteral("Nadpis"), 11205}});
    lblStav_ = new QLabel(this);
    lblStav_->setObjectName(QStringLiteral("lblStav"));
    QFont bold = lblStav_->font();
    bold.setBold(true);
    lblStav_->setFont(bold);
    lblStav_->setGeometry(twips::rect(120, 2580, 3495, 195));
    setTabOrder(cboRozcleneni_, web1_);
    setTabOrder(web1_, grdZakony_);

    // The combo's design binding fills its list when the window opens.
    logEscaped(QStringLiteral("frmZakony.Form_Load()"), [this] {
        cboRozcleneni_->setSource(&DE1());
        cboRozcleneni_->setListField(QStringLiteral("rozcleneni"));
        // The category query is closed and rerun before the combo's row member is set to it, so
        // the list comes from fresh rows.
        Zavri_recordset(kRozcleneni);
        DE1().run(kRozcleneni);
        cboRozcleneni_->setRowMember(kRozcleneni);
    });
    // Set before the Change signal is connected, so the prompt lists no laws.
    cboRozcleneni_->setText(QString::fromUtf8(kInitialText));
    web1_->clear();   // about:blank

    connect(cboRozcleneni_, &data::DataCombo::Change, this, &frmZakony::cboRozcleneni_Change);
    library::watchComboKeys(cboRozcleneni_, [this] { cboRozcleneni_Validate(); },
                            [this] { cboRozcleneni_KeyPress_Enter(); });
    connect(grdZakony_, &data::DataGrid::RowColChange, this,
            [this](const QVariant& lastRow, int) { grdZakony_RowColChange(lastRow); });
}

frmZakony::~frmZakony() = default;

frmZakony* frmZakony::instance() { return loaded(); }

frmZakony* frmZakony::open(frmMain& main, bool sizeFromMain)
{
    if (!loaded())
        loaded() = new frmZakony();
    main.showChild(loaded(), true);
    if (sizeFromMain) {
        const QSize outer = main.frameGeometry().size();
        // Example: an outer size of 12000 by 9000 twips gives a browser of 11680 by 4600 twips and
        // a grid 11600 twips wide, with the grid keeping its height.
        const int width = twips::fromPixels(outer.width());
        const int height = twips::fromPixels(outer.height());
        frmZakony* form = loaded();
        form->web1_->resize(twips::toPixels(width - 320), twips::toPixels(height - 4400));
        form->grdZakony_->resize(twips::toPixels(width - 400), form->grdZakony_->height());
    }
    return loaded();
}

void frmZakony::listLaws(const QString& rozcleneni, const QString& nazev)
{
    // The previous law list is closed before the query is rerun with category and name, and
    // bindAnew then rebinds the grid.
    Zavri_recordset(kVyber);
    DE1().run(kVyber, {rozcleneni, nazev});
    library::bindAnew(grdZakony_, kVyber);
}

void frmZakony::cboRozcleneni_Change()
{
    // Only text that matches a list entry lists by category, with an empty name.
    if (!cboRozcleneni_->MatchedWithList())
        return;
    runHandled(QStringLiteral("frmZakony.cboRozcleneni_Change()"),
               [this] { listLaws(cboRozcleneni_->Text(), QString(QLatin1String(""))); });
}

void frmZakony::cboRozcleneni_Validate()
{
    // Text that matches no entry searches by its trimmed text, with a single space as the category
    // argument.
    if (cboRozcleneni_->MatchedWithList())
        return;
    runHandled(QStringLiteral("frmZakony.cboRozcleneni_Validate(Cancel As Boolean)"),
               [this] { listLaws(QStringLiteral(" "), cboRozcleneni_->Text().trimmed()); });
}

void frmZakony::cboRozcleneni_KeyPress_Enter()
{
    // Focus moves on first, and the search then runs just as on leaving the combo.
    library::sendTab(this);
    cboRozcleneni_Validate();
}

void frmZakony::grdZakony_RowColChange(const QVariant& lastRow)
{
    const auto laws = DE1().recordset(kVyber);
    // A null previous row, or the list closed for its next run: nothing to show.
    if (lastRow.isNull() || !laws || !laws->isOpen() || laws->Bof() || laws->Eof())
        return;
    runHandled(QStringLiteral("frmZakony.grdZakony_RowColChange(LastRow As Variant, ByVal LastCol As Integer)"), [this, laws] {
        Zavri_recordset(kPlneZneni);
        // The law list's current row gives the id; the full-text query is rerun for it, and a null
        // text is shown as kNoText.
        const qint32 id = laws->field(QStringLiteral("id_zakon")).toInt();
        const auto text = DE1().run(kPlneZneni, {id})->field(QStringLiteral("zakon_plne_zneni"));
        NacistZneni(text.isNull() ? kNoText : text.toString());
    });
}

void frmZakony::NacistZneni(const QString& text)
{
    lblStav_->setText(kLoading);
    QFile file(pageFile_);
    // A failure to open throws with the file's error string, before anything is written.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw RuntimeError(kCannotWrite, file.errorString(), QStringLiteral("frmZakony.NacistZneni"));
    // The byte-order mark names the page's UTF-8 ahead of any older character set the stored
    // text declares, which would otherwise decide how the browser reads it.
    const QByteArray bytes = QByteArrayLiteral("\xEF\xBB\xBF") + (text + QStringLiteral("\r\n")).toUtf8();
    // A short write also throws.
    if (file.write(bytes) != bytes.size())
        throw RuntimeError(kCannotWrite, file.errorString(), QStringLiteral("frmZakony.NacistZneni"));
    // Closed before the browser reads the file, so all bytes are on disk.
    file.close();
    // Read afresh for every law: the page file keeps its name.
    const QUrl page = QUrl::fromLocalFile(pageFile_);
    // The URL stays the same for every law, so a page already shown is reloaded; the first law is
    // loaded with setSource.
    if (web1_->source() == page)
        web1_->reload();
    else
        web1_->setSource(page, QTextDocument::HtmlResource);
    lblStav_->setText(QStringLiteral(" "));
}

void frmZakony::closeEvent(QCloseEvent* event)
{
    // The page file is removed only if it exists; the close is always accepted.
    if (SouborExistuje(pageFile_))
        QFile::remove(pageFile_);
    event->accept();
}
