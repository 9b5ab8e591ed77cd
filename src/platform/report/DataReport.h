#pragma once
#include "PageLayout.h"
#include "ReportData.h"
#include "ReportDesign.h"

#include <QPointer>
#include <functional>
#include <memory>

class QWidget;

namespace report {

class ReportPreview;

// A banded report: the layout as data, filled by name, laid out into pages and shown in a
// preview, printed or written to PDF. Create a fresh one from its design for every print.
class DataReport {
public:
    explicit DataReport(QString name = {});

    const QString& name() const { return name_; }
    QString caption() const { return caption_; }
    void setCaption(const QString& text) { caption_ = text; }
    int reportWidth() const { return reportWidth_; }
    void setReportWidth(int twips) { reportWidth_ = twips; }
    const ReportFont& font() const { return font_; }
    void setFont(const ReportFont& font) { font_ = font; }

    PageSetup& pageSetup() { return pageSetup_; }
    const PageSetup& pageSetup() const { return pageSetup_; }
    // A4 in the given orientation, the left margin centring the report on the page.
    void setUpPage(QPageLayout::Orientation orientation);

    // Sections; group headers take the next depth, group footers close the innermost open one.
    ReportSection& addSection(SectionKind kind, const QString& name, int height);
    ReportSection& section(const QString& name);  // case-insensitive; raises errUnknownName
    const ReportSection& section(const QString& name) const;
    ReportControl& control(const QString& sectionName, const QString& controlName);
    const std::deque<ReportSection>& sections() const { return sections_; }
    const ReportSection* sectionOf(SectionKind kind, int level = 0) const;  // visible or not
    int groupDepth() const;

    // The rows; a source is asked for its snapshot when the report is laid out. Without any
    // data the detail prints once (a form of fixed texts); with data, once per deepest row.
    void setData(std::shared_ptr<const ReportData> data);
    void setDataSource(std::function<std::shared_ptr<const ReportData>()> snapshot);

    // Told of each page laid out for a preview (page number, page count) before it opens.
    void setProgressHandler(std::function<void(int page, int pages)> handler) { progress_ = std::move(handler); }

    // Lays out every page; raises errSectionDoesNotFit before anything is drawn.
    PageLayout layOut() const;
    // Lays out, then opens a non-modal preview titled by the caption and returns it.
    ReportPreview* Show(QWidget* parent = nullptr) const;
    // Asks through the print dialog hook, then prints; false when cancelled.
    bool PrintReport(QWidget* owner = nullptr) const;
    void exportPdf(const QString& path) const;

private:
    std::shared_ptr<const ReportData> snapshot() const;

    QString name_;
    QString caption_;
    int reportWidth_ = 9015;
    ReportFont font_;
    PageSetup pageSetup_;
    std::deque<ReportSection> sections_;
    std::shared_ptr<const ReportData> data_;
    std::function<std::shared_ptr<const ReportData>()> source_;
    std::function<void(int, int)> progress_;
};

}  // namespace report
