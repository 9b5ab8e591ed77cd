#pragma once
#include <QColor>
#include <QFont>
#include <QImage>
#include <QPageLayout>
#include <QRect>
#include <QString>
#include <deque>
#include <optional>

// Report layouts as data: sections of controls at twip positions.
namespace report {

// Numbered errors of the report engine.
enum ErrorNumber {
    errUnknownName = 9,          // no section, control or field of that name
    errSectionDoesNotFit = 8571, // a section taller than an empty page
    errCannotWrite = 75,         // the PDF file cannot be written
    errOverflow = 6,             // a page set-up difference outside 32-bit integers
};

struct ReportFont {
    QString name = QStringLiteral("Arial");
    double size = 8.25;  // points
    bool bold = false;
    bool italic = false;
    bool underline = false;

    // The font to measure and draw with: one pixel is one twip.
    QFont toQFont() const;
    bool operator==(const ReportFont&) const = default;
};
QString installedFamily(const QString& name);  // "Arial" -> "Liberation Sans", ...

enum class ControlKind { Label, Field, Line, Rectangle, Image };

struct ReportControl {
    ControlKind kind = ControlKind::Label;
    QString name;
    QRect rect;            // twips within the section; a line runs from topLeft to (x + w, y + h)
    QString caption;       // labels
    bool designCaption = false;   // the caption addLabel declared: "%p" is the page, "%P" the pages
    QString dataField;     // bound fields
    QString format;        // dates ("d.M.yyyy") and numbers ("0.00", "#,##0")
    std::optional<ReportFont> font;  // the report's font when empty
    Qt::Alignment alignment = Qt::AlignLeft;
    bool visible = true;
    bool canGrow = false;
    bool wordWrap = true;
    bool opaque = false;   // back style: fill with backColor
    QColor backColor = Qt::white;
    QColor foreColor = Qt::black;
    QColor fillColor;      // rectangles; invalid: no fill
    bool doubleBorder = false;
    int lineWidth = 15;    // twips
    QImage image;

    // A fill's caption is data and prints as it is.
    ReportControl& setCaption(const QString& text) { caption = text; designCaption = false; return *this; }
    ReportControl& setVisible(bool on) { visible = on; return *this; }
    ReportControl& setFont(const ReportFont& f) { font = f; return *this; }
    ReportControl& setAlignment(Qt::Alignment a) { alignment = a; return *this; }
    ReportControl& setCanGrow(bool on) { canGrow = on; return *this; }
    ReportControl& setWordWrap(bool on) { wordWrap = on; return *this; }
    ReportControl& setFormat(const QString& f) { format = f; return *this; }
    ReportControl& setBackColor(const QColor& c) { backColor = c; opaque = c.isValid(); return *this; }
    ReportControl& setFillColor(const QColor& c) { fillColor = c; return *this; }
    ReportControl& setDoubleBorder(bool on) { doubleBorder = on; return *this; }
    ReportControl& setLineWidth(int t) { lineWidth = t; return *this; }
    bool isText() const { return kind == ControlKind::Label || kind == ControlKind::Field; }
};

enum class SectionKind { ReportHeader, PageHeader, GroupHeader, Detail, GroupFooter, PageFooter, ReportFooter };

class ReportSection {
public:
    ReportSection(SectionKind kind, QString name, int height, int level = 0)
        : kind_(kind), name_(std::move(name)), height_(height), level_(level) {}

    SectionKind kind() const { return kind_; }
    const QString& name() const { return name_; }
    int height() const { return height_; }
    void setHeight(int twips) { height_ = twips; }
    int level() const { return level_; }  // group depth, 0 outermost

    bool visible() const { return visible_; }
    void setVisible(bool on) { visible_ = on; }
    bool keepTogether() const { return keepTogether_; }
    void setKeepTogether(bool on) { keepTogether_ = on; }
    // Printed once where it stands (a page header: below the report header) and free to
    // continue on the next page between two lines of text.
    bool printOnceMaySplit() const { return printOnceMaySplit_; }
    void setPrintOnceMaySplit(bool on) { printOnceMaySplit_ = on; }
    bool maySplit() const { return printOnceMaySplit_ || !keepTogether_; }

    ReportControl& addLabel(const QString& name, const QRect& rect, const QString& caption);
    ReportControl& addField(const QString& name, const QRect& rect, const QString& dataField);
    ReportControl& addLine(const QString& name, const QPoint& from, const QPoint& to);
    ReportControl& addRectangle(const QString& name, const QRect& rect);
    ReportControl& addImage(const QString& name, const QRect& rect, const QImage& image);

    ReportControl& control(const QString& name);  // case-insensitive; raises errUnknownName
    const ReportControl& control(const QString& name) const;
    ReportControl* findControl(const QString& name);
    const std::deque<ReportControl>& controls() const { return controls_; }

private:
    ReportControl& add(ReportControl control);

    SectionKind kind_;
    QString name_;
    int height_;
    int level_;
    bool visible_ = true;
    bool keepTogether_ = true;
    bool printOnceMaySplit_ = false;
    std::deque<ReportControl> controls_;
};

// A4 in twips, as the printing system reports its width and height.
constexpr int a4ShortSide = 11906;
constexpr int a4LongSide = 16838;
constexpr int defaultMargin = 1440;

struct PageSetup {
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    int leftMargin = defaultMargin;
    int rightMargin = defaultMargin;
    int topMargin = defaultMargin;
    int bottomMargin = defaultMargin;

    int pageWidth() const { return orientation == QPageLayout::Portrait ? a4ShortSide : a4LongSide; }
    int pageHeight() const { return orientation == QPageLayout::Portrait ? a4LongSide : a4ShortSide; }
};

// Half of what the page leaves beside the report, a half going to the even neighbour.
// Raises errOverflow when the difference leaves the 32-bit signed range.
int centredLeftMargin(int pageWidth, int reportWidth);

}  // namespace report
