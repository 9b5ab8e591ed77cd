/*
 * A single child window of the main window that lists archived revision reports from the query
 * kListText, sorts them by a clicked column heading, reprints the current row and exports the
 * selected rows to a text file or a workbook. open() creates at most one instance and runs
 * Form_Load once, and each activation of the window rereads the list. Button and heading handlers
 * run through logEscaped, so a failure is logged rather than passed to the event loop. Rereading
 * and sorting restore the current row and the marked rows by id. Both exports go through
 * exportTarget and then runExport.
 */
#include "frmTiskRevizniZpravyzArchivu.h"

#include "ArchiveReprint.h"
#include "ArchiveWorkbook.h"
#include "core/ErrObject.h"
#include "core/ErrorLog.h"
#include "core/catalogue/Catalogue.h"
#include "core/mainwindow/frmMain.h"
#include "platform/widgets/DialogHooks.h"
#include "platform/widgets/FormActivation.h"
#include "platform/Twips.h"
#include "platform/widgets/WaitCursor.h"
#include "platform/widgets/DataGrid.h"
#include "platform/widgets/GridKeys.h"
#include "platform/data/Recordset.h"

#include <QFileInfo>
#include <QMdiArea>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>

namespace {

// The name under which kListText is registered with DE1() and bound as the grid's data member;
// Zavri_recordset closes the recordset by this name before each rebind.
const QString kList = QStringLiteral("revize_archiv");
// The field by which the current row and the marked rows are found again after the rows are reread
// or reordered.
const QString kId = QStringLiteral("id");
// The grid's columns and the id; the reprint and the exports read whole rows by id.
const QString kListText = QStringLiteral(
    "SELECT id, datum_cas_archivace, lblRevizeCislo, DruhRevize, lblRevizeDne, lblNazevTNS, lblTNSVyrCis, "
    "lblTNSRokVyr FROM revize_archiv ORDER BY lblRevizeCislo, id");
// The client size in twips, converted to pixels in the constructor.
constexpr int kClientWidth = 10800;
constexpr int kClientHeight = 5310;
// Wide enough for the date with hours, minutes and seconds: two prints of a report differ there.
constexpr int kPrintDateWidth = 2200;

// A guarded pointer that becomes null once the window is deleted on close, so open() then builds a
// new window.
QPointer<frmTiskRevizniZpravyzArchivu>& current()
{
    static QPointer<frmTiskRevizniZpravyzArchivu> window;
    return window;
}

QPushButton* button(QWidget* parent, const char* name, const QString& caption, const QRect& twipRect)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    b->setGeometry(twips::rect(twipRect));
    return b;
}

}  // namespace

frmTiskRevizniZpravyzArchivu* frmTiskRevizniZpravyzArchivu::instance()
{
    return current();
}

// Form_Load runs once, before the first show. The activation hook captures its own QPointer copy
// of the new window.
frmTiskRevizniZpravyzArchivu* frmTiskRevizniZpravyzArchivu::open(frmMain& main)
{
    if (!current()) {
        current() = new frmTiskRevizniZpravyzArchivu();
        QPointer<frmTiskRevizniZpravyzArchivu> form = current();
        form->runHandler("frmTiskRevizniZpravyzArchivu.Form_Load()", &frmTiskRevizniZpravyzArchivu::Form_Load);
        forms::onActivate(form, main.mdiArea(), [form] {
            form->runHandler("frmTiskRevizniZpravyzArchivu.Form_Activate()", &frmTiskRevizniZpravyzArchivu::Form_Activate);
        });
    }
    main.showChild(current(), true);
    return current();
}

frmTiskRevizniZpravyzArchivu::frmTiskRevizniZpravyzArchivu(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmTiskRevizniZpravyzArchivu"));
    setWindowTitle(QStringLiteral("Tisk revizní zprávy z archivu"));
    // Closing deletes the widget, which clears current().
    setAttribute(Qt::WA_DeleteOnClose);
    resize(twips::toPixels(kClientWidth), twips::toPixels(kClientHeight));

    grdSeznam_ = new data::DataGrid(this);
    grdSeznam_->setObjectName(QStringLiteral("grdSeznam"));
    grdSeznam_->setGeometry(twips::rect(0, 0, 10815, 4455));
    grdSeznam_->setSource(&DE1());
    grdSeznam_->setSelectsThroughSelectors(true);
    grdSeznam_->setColumns({{QStringLiteral("Číslo revize"), QStringLiteral("lblRevizeCislo"), 1500},
                            {QStringLiteral("Druh revize"), QStringLiteral("DruhRevize"), 1515},
                            {QStringLiteral("Datum revize"), QStringLiteral("lblRevizeDne"), 1095},
                            {QStringLiteral("Název TNS"), QStringLiteral("lblNazevTNS"), 1740},
                            {QStringLiteral("Výr. č."), QStringLiteral("lblTNSVyrCis"), 1740},
                            {QStringLiteral("Výr. č."), QStringLiteral("lblTNSVyrCis"), 1740},
                            {QStringLiteral("Rok výr."), QStringLiteral("lblTNSRokVyr"), 900}});
    cmdTisk_ = button(this, "cmdTisk", QStringLiteral("&Tisk"), {7740, 4680, 1215, 495});
    cmdStorno_ = button(this, "cmdStorno", QStringLiteral("&Storno"), {9120, 4680, 1215, 495});
    cmdExportExcel_ = button(this, "cmdExportExcel", QStringLiteral("Export do TXT"), {5625, 4680, 1545, 510});
    Command1_ = button(this, "Command1", QStringLiteral("Export do XLS"), {3870, 4680, 1545, 510});
    setTabOrder(grdSeznam_, cmdTisk_);
    setTabOrder(cmdTisk_, cmdStorno_);
    setTabOrder(cmdStorno_, cmdExportExcel_);
    setTabOrder(cmdExportExcel_, Command1_);

    // The window traps no error; a failure is logged instead of reaching the event loop.
    connect(grdSeznam_, &data::DataGrid::HeadClick, this, [this](int colIndex) {
        logEscaped(QStringLiteral("frmTiskRevizniZpravyzArchivu.grdSeznam_HeadClick(ColIndex As Integer)"),
                   [this, colIndex] { grdSeznam_HeadClick(colIndex); });
    });
    connect(cmdTisk_, &QPushButton::clicked, this,
            [this] { runHandler("frmTiskRevizniZpravyzArchivu.cmdTisk_Click()", &frmTiskRevizniZpravyzArchivu::cmdTisk_Click); });
    connect(cmdStorno_, &QPushButton::clicked, this, [this] { cmdStorno_Click(); });
    connect(cmdExportExcel_, &QPushButton::clicked, this, [this] {
        runHandler("frmTiskRevizniZpravyzArchivu.cmdExportExcel_Click()", &frmTiskRevizniZpravyzArchivu::cmdExportExcel_Click);
    });
    connect(Command1_, &QPushButton::clicked, this, [this] {
        runHandler("frmTiskRevizniZpravyzArchivu.Command1_Click()", &frmTiskRevizniZpravyzArchivu::Command1_Click);
    });
    // Escape acts as Storno while focus is anywhere inside this window.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    escape->setContext(Qt::WidgetWithChildrenShortcut);
    connect(escape, &QShortcut::activated, this, [this] { cmdStorno_Click(); });
}

frmTiskRevizniZpravyzArchivu::~frmTiskRevizniZpravyzArchivu() = default;

// identity names the handler in the error log.
void frmTiskRevizniZpravyzArchivu::runHandler(const char* identity, void (frmTiskRevizniZpravyzArchivu::*handler)())
{
    logEscaped(QString::fromUtf8(identity), [this, handler] { (this->*handler)(); });
}

std::shared_ptr<data::Recordset> frmTiskRevizniZpravyzArchivu::list() const
{
    return grdSeznam_->recordset();
}

void frmTiskRevizniZpravyzArchivu::Form_Load()
{
    // After this insert the indices shift: 0 is the print date, 1 the report number, 2 the kind, 3
    // the revision date.
    grdSeznam_->insertColumn(0, {QStringLiteral("Datum tisku"), QStringLiteral("datum_cas_archivace"), kPrintDateWidth,
                                 Qt::AlignRight | Qt::AlignVCenter});
    // The runtime text must be set before reread(), so that the rebind runs this query.
    DE1().setRunTimeText(kList, kListText);
    reread();
    // Column 0 is in the descending set, so the list opens with the newest print first.
    grdSeznam_HeadClick(0);
}

// Reads the list afresh; the sort stays on the shared recordset, the current row and the
// selection are found again by id.
void frmTiskRevizniZpravyzArchivu::reread()
{
    // Captures the current and marked ids before the recordset is closed, and restores them once
    // the grid has been refreshed.
    const data::gridkeys::Kept kept(*grdSeznam_, kId);
    Zavri_recordset(kList);
    // Clearing the data member before setting it again makes the grid let go of the closed
    // recordset and bind to the reopened one.
    grdSeznam_->setDataMember(QString());
    grdSeznam_->setDataMember(kList);
    grdSeznam_->ReBind();
    grdSeznam_->Refresh();
    kept.restore(*grdSeznam_);
}

void frmTiskRevizniZpravyzArchivu::Form_Activate()
{
    reread();
}

void frmTiskRevizniZpravyzArchivu::grdSeznam_HeadClick(int colIndex)
{
    const data::GridColumn column = grdSeznam_->column(colIndex);
    // Columns 0, 1 and 3 sort descending, all others ascending. For example, clicking column 2
    // gives the sort "DruhRevize ASC" and a caption ending in " vzestupně".
    const bool descending = colIndex == 0 || colIndex == 1 || colIndex == 3;
    // The marked rows are read by id before setSort reorders the rows, and marked again
    // afterwards.
    const QList<qint64> marked = data::gridkeys::marked(*grdSeznam_, kId);
    list()->setSort(column.field + (descending ? QStringLiteral(" DESC") : QStringLiteral(" ASC")));
    grdSeznam_->setCaption(QStringLiteral("Řazeno podle sloupce ") + column.caption +
                           (descending ? QStringLiteral(" sestupně") : QStringLiteral(" vzestupně")));
    data::gridkeys::mark(*grdSeznam_, marked, kId);
}

void frmTiskRevizniZpravyzArchivu::cmdTisk_Click()
{
    const auto rs = list();
    // Prints nothing when there is no open list, the position is past the end, or there is no
    // current row.
    if (!rs || !rs->isOpen() || rs->Eof() || rs->currentViewRow() < 0)
        return;
    archive::Tisk_revizni_zpravy_z_archivu(rs->field(QStringLiteral("id")).toString());
}

void frmTiskRevizniZpravyzArchivu::cmdStorno_Click()
{
    forms::closeWindow(this);
}

QList<qint32> frmTiskRevizniZpravyzArchivu::selectedIds() const
{
    QList<qint32> ids;
    // Ids are narrowed to qint32, the type moveTo and the exports take.
    for (qint64 id : data::gridkeys::marked(*grdSeznam_, kId))
        ids << qint32(id);
    return ids;
}

void frmTiskRevizniZpravyzArchivu::moveTo(qint32 id)
{
    // Moving the current row is wrapped so that the marked rows come back as they were.
    const QList<qint64> marked = data::gridkeys::marked(*grdSeznam_, kId);
    data::gridkeys::moveTo(*grdSeznam_, id, kId);
    data::gridkeys::mark(*grdSeznam_, marked, kId);
}

QString frmTiskRevizniZpravyzArchivu::exportTarget(const QString& filter, const QString& extension, const QString& question)
{
    dialogs::FileRequest request{this, QString(), QString(), filter};
    // The dialog's own overwrite prompt is off because this method asks its caller's question
    // instead. The text export asks about replacing the file, the workbook export about appending
    // to it.
    request.confirmOverwrite = false;
    const QString path = archive::exportPath(dialogs::getSaveFileName(request), extension);
    // An empty path (cancelled) or a file that does not exist yet is returned without asking.
    if (path.isEmpty() || !QFileInfo::exists(path))
        return path;
    const int answer = dialogs::MsgBox(question.arg(QFileInfo(path).fileName()), dialogs::vbYesNo + dialogs::vbQuestion);
    // Answering No returns an empty path, which makes the caller stop.
    return answer == dialogs::vbYes ? path : QString();
}

void frmTiskRevizniZpravyzArchivu::runExport(const QString& identity, const std::function<archive::ExportCount()>& write)
{
    archive::ExportCount done;
    // runHandled returns false when write raised an error; that error is shown in a message box,
    // and the method returns without moving or summarising.
    const bool written = runHandled(identity, [&] {
        // The wait cursor lasts only as long as the write.
        WaitCursor wait;
        done = write();
    }, [](const ErrObject& e) {
        dialogs::MsgBox(QStringLiteral("Export se nezdařil: ") + e.Description, dialogs::vbExclamation);
    });
    if (!written)
        return;
    // A lastId of 0 is taken as no row written, and the current row stays where it was.
    if (done.lastId != 0)
        moveTo(done.lastId);
    const QString summary = archive::exportSummary(done);
    // No message is shown when the summary is empty.
    if (!summary.isEmpty())
        dialogs::MsgBox(summary, dialogs::vbInformation);
}

void frmTiskRevizniZpravyzArchivu::cmdExportExcel_Click()
{
    // The ids are taken before the file dialog opens, so they reflect the selection at the moment
    // of the click.
    const QList<qint32> ids = selectedIds();
    const QString path = exportTarget(QStringLiteral("*.txt"), QStringLiteral(".txt"),
                                      QStringLiteral("Soubor %1 již existuje. Chcete jej nahradit?"));
    if (path.isEmpty())
        return;
    runExport(QStringLiteral("frmTiskRevizniZpravyzArchivu.cmdExportExcel_Click()"),
              [&] { return archive::writeTextExport(path, ids); });
}

void frmTiskRevizniZpravyzArchivu::Command1_Click()
{
    const QList<qint32> ids = selectedIds();
    const QString path = exportTarget(QStringLiteral("*.xlsx"), QStringLiteral(".xlsx"),
                                      QStringLiteral("Sešit %1 již existuje. Chcete do něj připsat vybrané řádky?"));
    if (path.isEmpty())
        return;
    // The workbook export follows the same path as the text export: exportTarget, then runExport
    // with the marked ids.
    runExport(QStringLiteral("frmTiskRevizniZpravyzArchivu.Command1_Click()"),
              [&] { return archive::writeWorkbookExport(path, ids); });
}
