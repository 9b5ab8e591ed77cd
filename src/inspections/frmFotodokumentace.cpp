/*
 * A modal viewer that shows one photo file at full size. A QLabel holding the photo sits inside a
 * viewport widget and is moved by two scroll bars whose values are pixel offsets. Form_Load loads
 * the file and then lays out the window. Every later resize lays it out again through resizeEvent,
 * which recomputes the viewport, the bar ranges and the bar visibility.
 */
#include "frmFotodokumentace.h"

#include "core/ErrorLog.h"
#include "platform/RuntimeError.h"
#include "platform/Twips.h"

#include <QLabel>
#include <QPixmap>
#include <QScrollBar>
#include <QStyle>

frmFotodokumentace::frmFotodokumentace(const QString& file, QWidget* parent) : QDialog(parent), file_(file)
{
    setObjectName(QStringLiteral("frmFotodokumentace"));
    setWindowTitle(QStringLiteral("Fotodokumentace k revizní zprávě"));
    resize(twips::toPixels(9600), twips::toPixels(7200));
    viewport_ = new QWidget(this);
    viewport_->setObjectName(QStringLiteral("Picture1"));
    picture_ = new QLabel(viewport_);
    picture_->setObjectName(QStringLiteral("Picture2"));
    horizontal_ = new QScrollBar(Qt::Horizontal, this);
    horizontal_->setObjectName(QStringLiteral("HScroll1"));
    vertical_ = new QScrollBar(Qt::Vertical, this);
    vertical_->setObjectName(QStringLiteral("VScroll1"));
    // Each bar moves the picture on its own axis only: a value of 120 on the horizontal bar puts
    // the picture's left edge at -120 and keeps its y.
    connect(horizontal_, &QScrollBar::valueChanged, this, [this](int v) { picture_->move(-v, picture_->y()); });
    connect(vertical_, &QScrollBar::valueChanged, this, [this](int v) { picture_->move(picture_->x(), -v); });
}

// A missing or unreadable file is logged; the viewer shows an empty area.
void frmFotodokumentace::Form_Load()
{
    runHandled(QStringLiteral("frmFotodokumentace.Form_Load()"), [this] {
        QPixmap photo;
        // A failed load throws, and runHandled logs the error; the picture label is left without a
        // pixmap.
        if (!photo.load(file_))
            throw RuntimeError(53, QStringLiteral("File not found: ") + file_, QStringLiteral("frmFotodokumentace"));
        picture_->setPixmap(photo);
        picture_->resize(photo.size());
    });
    // Layout runs whether or not the load worked, so the bars follow whatever size the picture
    // label has.
    Form_Resize();
}

// The viewport takes the inner area less the bars; a bar shows only where the picture exceeds it.
void frmFotodokumentace::Form_Resize()
{
    const int barWidth = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    // The viewport takes the window less one bar width on each axis: a 640x480 window with
    // 16-pixel bars gives 624x464. The result is never below zero.
    const QSize area(std::max(width() - barWidth, 0), std::max(height() - barWidth, 0));
    viewport_->setGeometry(QRect(QPoint(0, 0), area));
    horizontal_->setGeometry(0, area.height(), area.width(), barWidth);
    vertical_->setGeometry(area.width(), 0, barWidth, area.height());
    // The overhang on each axis becomes the bar's range. A 1000x400 photo in a 624x464 area gives
    // wider 376, so the horizontal bar runs 0..376 and is shown; higher is -64, so the vertical
    // range is 0 and that bar is hidden.
    const int wider = picture_->width() - area.width(), higher = picture_->height() - area.height();
    horizontal_->setRange(0, std::max(wider, 0));
    vertical_->setRange(0, std::max(higher, 0));
    horizontal_->setPageStep(area.width());
    vertical_->setPageStep(area.height());
    horizontal_->setVisible(wider > 0);
    vertical_->setVisible(higher > 0);
    // setRange has already clamped each bar's value into its new range, so after the window grows
    // the picture is moved back into view.
    picture_->move(-horizontal_->value(), -vertical_->value());
}

void frmFotodokumentace::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    // The base handler runs first; the layout runs inside logEscaped, so an error is logged and
    // does not leave the resize handler.
    logEscaped(QStringLiteral("frmFotodokumentace.Form_Resize()"), [this] { Form_Resize(); });
}
