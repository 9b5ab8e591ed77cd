/*
 * A modal pick-list of frequent texts. It shows the rows of one named source with a tick column.
 * The user ticks rows, may type an own text, and "Přidat" appends the chosen texts to one of the
 * report's numbered lists. Three Design constants choose the source, the columns and the target
 * table, and pickListFor maps the editor's list number to one of them. Form_Load must run before
 * the grid shows anything: it copies the source rows, clears every tick and attaches a writer that
 * keeps ticks out of the database. continueOwnText, takeKeyboard and eventFilter together carry
 * keys typed in the editor into the own-text box without losing them or selecting them.
 */
#include "PickLists.h"

#include "InspectionRecord.h"
#include "core/ErrorLog.h"
#include "core/catalogue/Catalogue.h"
#include "platform/Twips.h"
#include "platform/widgets/DataGrid.h"
#include "platform/data/Recordset.h"
#include "platform/data/RecordsetWriter.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QWindow>

namespace {

// The field name of the tick column. It is compared with column fields and used for recordset
// lookups, so every Design must use "pridat" for its tick column.
const QString kTick = QStringLiteral("pridat");
// How long the window waits for the keyboard; a window system that never hands it over costs no more.
constexpr int kKeyboardWaitMs = 1000;

// The window keeps a reference to its Design, so a Design must outlive the window; these
// namespace-scope constants do. The tick column is always third, which Form_Load relies on.
const PickListWindow::Design kZavady {"frmZavady_zdroj", "Výběr z nejčastějších závad", "sqlZavady_zdroj_podle_skupin",
    {{"text", "Text závady"}, {"cislo_zavady", "cislo_zavady"}, {"pridat", "Přidat"}}, "revize_stav", "stav"};
const PickListWindow::Design kVyjadreni {"frmVyjadreni_zdroj", "Vyjádření o revizi TNS", "sqlVyjadreni",
    {{"id", "id"}, {"text", "Text"}, {"pridat", "Přidat"}}, "revize_vyjadreni", "vyjadreni"};
const PickListWindow::Design kDoporuceni {"frmDoporuceni_zdroj", "Výběr z nejčastějších doporučení",
    "sqlDoporuceni_zdroj", {{"id", "id"}, {"text", "text"}, {"pridat", "pridat"}}, "revize_doporuceni",
    "doporuceni"};

// A Null tick counts as not ticked.
bool ticked(const QVariant& value) { return !value.isNull() && value.toBool(); }

}   // namespace

PickListWindow::PickListWindow(const Design& design, qint32 report, QWidget* parent)
    : QDialog(parent), design_(design), report_(report)
{
    setObjectName(QString::fromLatin1(design.name));
    setWindowTitle(QString::fromUtf8(design.caption));
    setFixedSize(twips::toPixels(kWidth), twips::toPixels(kHeight - 405));
    grid_ = new data::DataGrid(this);
    grid_->setObjectName(QStringLiteral("grdZavady_zdroj"));
    grid_->setGeometry(twips::rect({60, 60, 11745, 6900}));
    QList<data::GridColumn> columns;
    // The tick column shows "Ano"/"Ne" with a cell button, and the text column takes most of the
    // 11745-twip grid width.
    for (const Design::Column& c : design.columns) {
        data::GridColumn column {QString::fromUtf8(c.caption), QString::fromLatin1(c.field), 0};
        if (column.field == kTick) {
            column.width = 1035;
            column.trueText = QStringLiteral("Ano");
            column.falseText = QStringLiteral("Ne");
            column.cellButton = true;
        } else if (column.field == QLatin1String("text")) {
            column.width = 10470;
        }
        // Every column is read-only, so a tick changes only through the cell button and
        // grdZavady_zdroj_ButtonClick.
        column.readOnly = true;
        columns << column;
    }
    grid_->setColumns(columns);
    grid_->setScrollBars(data::DataGrid::ScrollVertical);
    connect(grid_, &data::DataGrid::ButtonClick, this, [this](int col) { grdZavady_zdroj_ButtonClick(col); });

    ownText_ = new QLineEdit(this);
    ownText_->setObjectName(QStringLiteral("txtVlastni"));
    ownText_->setGeometry(twips::rect({60, 7020, 11745, 315}));
    // The filter lets eventFilter replace the box's first Tab-reason focus.
    ownText_->installEventFilter(this);
    const char* const captions[] = {"Přidat", "Storno"};
    // Index 0 is "Přidat" and index 1 is "Storno", 1500 twips apart. With autoDefault off, no
    // button becomes the dialog's default, so Enter in the own-text box presses neither.
    for (int i = 0; i < 2; ++i) {
        auto* b = new QPushButton(QString::fromUtf8(captions[i]), this);
        b->setObjectName(QStringLiteral("Command1_%1").arg(i));
        b->setGeometry(twips::rect({8925 + 1500 * i, 7440, 1380, 375}));
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, [this, i] { Command1_Click(i); });
        buttons_ << b;
    }
}

PickListWindow::~PickListWindow() = default;

// The source is read afresh at every opening; the window works on its own copy
// of the rows, so the shared rows keep what they hold.
void PickListWindow::Form_Load()
{
    const QString source = QString::fromLatin1(design_.source);
    data::RecordsetData rows = DE1().run(source)->snapshot();
    // The source must carry the pridat column; its position is looked up in the copied rows.
    const int tick = int(rows.columns.indexOf(kTick));
    for (QVariantList& row : rows.rows)
        row[tick] = false;
    rows_ = std::make_shared<data::Recordset>(std::move(rows));
    // Update() on these rows goes to this writer, which does not store them, so toggled ticks stay
    // in this window.
    rows_->setWriter(std::make_shared<data::UnstoredWriter>());
    grid_->setRecordset(rows_);
    // With the vertical bar standing, the tick column narrows so that no row needs a horizontal one.
    if (grid_->ScrollBars() == data::DataGrid::ScrollVertical)
        grid_->setColumnWidth(2, 765);
}

void PickListWindow::continueOwnText(const QString& typed)
{
    // end(false) puts the cursor after the carried text without selecting it. The flag then arms
    // eventFilter against the dialog's own Tab focus, which would select it.
    ownText_->setText(typed);
    ownText_->end(false);
    ownText_->setFocus(Qt::OtherFocusReason);
    keepTypedStart_ = true;
}

void PickListWindow::takeKeyboard()
{
    // The modality is set before show() so the window blocks the others from the start.
    setWindowModality(Qt::ApplicationModal);
    show();
    activateWindow();
    if (isActiveWindow())
        return;
    // The window is not active yet: wait in a local loop until it is, or until kKeyboardWaitMs
    // passes, whichever comes first.
    QEventLoop waiting;
    QTimer giveUp;
    giveUp.setSingleShot(true);
    connect(&giveUp, &QTimer::timeout, &waiting, &QEventLoop::quit);
    // windowHandle() exists only after show(), which has run above.
    connect(windowHandle(), &QWindow::activeChanged, &waiting, [&] {
        if (isActiveWindow())
            waiting.quit();
    });
    giveUp.start(kKeyboardWaitMs);
    // User input is excluded, so keys typed meanwhile stay queued and reach this window once the
    // loop ends.
    waiting.exec(QEventLoop::ExcludeUserInputEvents);
}

// A dialog shown gives its focus box a focus "by Tab", which selects the box's whole text: the
// next key would replace what was typed into the grid. That first focus comes as a plain one.
bool PickListWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == ownText_ && event->type() == QEvent::FocusIn && keepTypedStart_
        && static_cast<QFocusEvent*>(event)->reason() == Qt::TabFocusReason) {
        // The flag is cleared first, so only the first Tab focus is swapped and later Tab presses
        // select the text as usual.
        keepTypedStart_ = false;
        QFocusEvent plain(QEvent::FocusIn, Qt::OtherFocusReason);
        // The original focus event is swallowed, and a plain focus event is sent in its place.
        QCoreApplication::sendEvent(ownText_, &plain);
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// Only the tick column carries a button: Null or "Ne" becomes "Ano", "Ano"
// becomes "Ne".
void PickListWindow::grdZavady_zdroj_ButtonClick(int col)
{
    // Clicks with no current row, or on any column but the tick, are ignored.
    if (!rows_ || rows_->currentViewRow() < 0 || grid_->column(col).field != kTick)
        return;
    rows_->setField(kTick, !ticked(rows_->field(kTick)));
    // Update commits the toggle through the unstored writer, so the grid shows the new state.
    rows_->Update();
}

QStringList PickListWindow::chosenTexts() const
{
    QStringList texts;
    // Before Form_Load there are no rows, so both indexes are -1. The loop condition then ends at
    // once and only the own text is returned.
    const int text = rows_ ? rows_->columnIndex(QStringLiteral("text")) : -1;
    const int tick = rows_ ? rows_->columnIndex(kTick) : -1;
    // The texts keep the order of the rows. For example, ticks on rows 0 and 2 with own text "X"
    // give [row 0 text, row 2 text, "X"].
    for (int row = 0; text >= 0 && row < rows_->RecordCount(); ++row)
        if (ticked(rows_->valueAt(row, tick)))
            texts << rows_->valueAt(row, text).toString();
    if (!ownText_->text().isEmpty())
        texts << ownText_->text().left(255);
    return texts;
}

// A failure is logged and the window stays open; the lines stored before it
// stay.
void PickListWindow::Command1_Click(int index)
{
    // runHandled reports whether the block ended without a failure. "Storno" runs nothing and
    // always closes as Rejected.
    const bool ended = runHandled(QStringLiteral("%1.Command1_Click(Index As Integer)").arg(objectName()), [&] {
        if (index == 0)
            inspections::appendListLines(
                QString::fromLatin1(design_.target), QString::fromLatin1(design_.targetText), report_, chosenTexts());
    });
    if (ended)
        done(index == 0 ? QDialog::Accepted : QDialog::Rejected);
}

frmZavady_zdroj::frmZavady_zdroj(qint32 report, QWidget* parent) : PickListWindow(kZavady, report, parent) { }
frmVyjadreni_zdroj::frmVyjadreni_zdroj(qint32 report, QWidget* parent) : PickListWindow(kVyjadreni, report, parent) { }
frmDoporuceni_zdroj::frmDoporuceni_zdroj(qint32 report, QWidget* parent) : PickListWindow(kDoporuceni, report, parent)
{
}

namespace inspections {

// Any list number other than 0 or 1 gives the recommendations list.
std::unique_ptr<PickListWindow> pickListFor(int list, qint32 report, QWidget* parent)
{
    switch (list) {
    case 0:
        return std::make_unique<frmZavady_zdroj>(report, parent);
    case 1:
        return std::make_unique<frmVyjadreni_zdroj>(report, parent);
    default:
        return std::make_unique<frmDoporuceni_zdroj>(report, parent);
    }
}

}   // namespace inspections
