/*
 * Shows a finished PageLayout as a vertical stack of white sheets in a scroll area, under a
 * toolbar for printing, saving a PDF and zoom. PageStackView only references the preview's own
 * copy of the pages, so it must not outlive the preview; as a child widget, it never does.
 * Painting maps twips to pixels by zoom over twips::perPixel, and the view resizes itself to fit
 * every sheet whenever the zoom changes. Errors raised while printing or saving appear in a
 * message box and do not propagate.
 */
#include "ReportPreview.h"

#include "ReportRenderer.h"
#include "platform/widgets/DialogHooks.h"
#include "platform/RuntimeError.h"
#include "platform/Twips.h"

#include <QComboBox>
#include <QLabel>
#include <QPainter>
#include <QPaintEvent>
#include <QScrollArea>
#include <QToolBar>
#include <QVBoxLayout>

namespace report {

// The pages one under another, drawn from the page model.
class PageStackView : public QWidget {
public:
    // Keeps a reference to the owner's pages, not a copy, and sizes itself at once so the scroll
    // area knows its full extent.
    explicit PageStackView(const PageLayout& pages, QWidget* parent) : QWidget(parent), pages_(pages) { resizeToPages(); }

    double zoom() const { return zoom_; }
    void setZoom(double zoom)
    {
        // The zoom is kept between 25 % and 400 %: asking for 10.0 stores 4.0.
        zoom_ = std::clamp(zoom, 0.25, 4.0);
        resizeToPages();
        update();
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        QPainter painter(this);
        painter.fillRect(event->rect(), palette().color(QPalette::Dark));
        for (int p = 0; p < pages_.pageCount(); ++p) {
            const QRect sheet = pageRect(p);
            // Sheets outside the repainted area are skipped, so scrolling a long report repaints
            // only the pages in view.
            if (!sheet.intersects(event->rect()))
                continue;
            painter.fillRect(sheet, Qt::white);
            painter.save();
            painter.translate(sheet.topLeft());
            // After the translate and scale the painter's unit is one twip and its origin the
            // sheet's corner, as paintPage expects.
            painter.scale(pixelsPerTwip(), pixelsPerTwip());
            paintPage(painter, pages_.pages.at(p));
            painter.restore();
        }
    }

private:
    static constexpr int gap = 12;

    // At 15 twips a pixel and zoom 1.0, a portrait width of 11906 twips becomes about 794 pixels.
    double pixelsPerTwip() const { return zoom_ / twips::perPixel; }
    QSize sheetSize() const
    {
        const QSize twipsSize = pages_.pageSize();
        return QSize(qRound(twipsSize.width() * pixelsPerTwip()), qRound(twipsSize.height() * pixelsPerTwip()));
    }
    QRect pageRect(int page) const
    {
        const QSize sheet = sheetSize();
        // Page p sits below p sheets and p + 1 gaps: with 1123-pixel sheets, page 2 starts at y =
        // 12 + 2 * 1135 = 2282.
        return QRect(QPoint(gap, gap + page * (sheet.height() + gap)), sheet);
    }
    void resizeToPages()
    {
        const QSize sheet = sheetSize();
        // An empty layout still gets room for one sheet, so the view never collapses to the gaps
        // alone.
        const int pages = std::max(1, pages_.pageCount());
        setFixedSize(sheet.width() + 2 * gap, pages * (sheet.height() + gap) + gap);
    }

    const PageLayout& pages_;
    double zoom_ = 1.0;
};

ReportPreview::ReportPreview(PageLayout pages, QWidget* parent)
    : QWidget(parent, Qt::Window), pages_(std::move(pages))
{
    // The window deletes itself when closed and blocks no other window.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowModality(Qt::NonModal);
    setWindowTitle(pages_.caption);
    view_ = new PageStackView(pages_, this);
    scroll_ = new QScrollArea(this);
    scroll_->setWidget(view_);
    scroll_->setAlignment(Qt::AlignHCenter);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // buildToolBar adds itself to the layout, so it must run after the layout exists and before
    // the scroll area is added, which keeps the toolbar on top.
    buildToolBar();
    layout->addWidget(scroll_);
    // The starting width fits one sheet plus room for the frame and scroll bar.
    resize(view_->width() + 40, 800);
}

void ReportPreview::buildToolBar()
{
    auto* bar = new QToolBar(this);
    bar->addAction(tr("Tisk..."), this, &ReportPreview::print);
    bar->addAction(tr("Uložit jako PDF..."), this, &ReportPreview::saveAsPdf);
    bar->addSeparator();
    auto* zoom = new QComboBox(bar);
    for (int percent : {50, 75, 100, 150, 200})
        zoom->addItem(QStringLiteral("%1 %").arg(percent), percent / 100.0);
    // Index 2 is the 100 % entry, matching the view's starting zoom; the signal is connected only
    // after this, so no zoom change is sent.
    zoom->setCurrentIndex(2);
    connect(zoom, &QComboBox::currentIndexChanged, this, [this, zoom](int) { setZoom(zoom->currentData().toDouble()); });
    bar->addWidget(zoom);
    bar->addSeparator();
    bar->addWidget(new QLabel(tr("Stran: %1").arg(pages_.pageCount()), bar));
    static_cast<QVBoxLayout*>(layout())->addWidget(bar);
}

double ReportPreview::zoom() const { return view_->zoom(); }

void ReportPreview::setZoom(double zoom) { view_->setZoom(zoom); }

bool ReportPreview::print()
{
    // A RuntimeError from opening the printer is shown to the user; false covers both a cancelled
    // dialog and a failure.
    try {
        return printPages(pages_, this);
    } catch (const RuntimeError& e) {
        showError(e.description());
        return false;
    }
}

bool ReportPreview::saveAsPdf()
{
    // The report caption is offered as the file name; an empty path means the dialog was
    // cancelled.
    const QString path = dialogs::getSaveFileName({this, tr("Uložit jako PDF"), pages_.caption + QStringLiteral(".pdf"),
                                                   tr("Dokument PDF (*.pdf)")});
    if (path.isEmpty())
        return false;
    try {
        writePdf(pages_, path);
        return true;
    } catch (const RuntimeError& e) {
        showError(e.description());
        return false;
    }
}

void ReportPreview::showError(const QString& text)
{
    dialogs::MsgBox(text, dialogs::vbCritical, windowTitle());
}

}  // namespace report
