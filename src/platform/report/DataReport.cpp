/*
 * Holds a banded report's settings and sections and hands them to layOutReport. Show, PrintReport
 * and exportPdf each lay the report out again from a fresh data snapshot. setData and
 * setDataSource clear each other, so the one called last wins. A group section takes its nesting
 * level from the sections added before it, so the order of addSection calls defines the grouping.
 */
#include "DataReport.h"

#include "ReportPreview.h"
#include "ReportRenderer.h"
#include "platform/RuntimeError.h"

namespace report {

DataReport::DataReport(QString name) : name_(std::move(name)) {}

void DataReport::setUpPage(QPageLayout::Orientation orientation)
{
    pageSetup_.orientation = orientation;
    // The margin is worked out from the new orientation's page width, so a later setReportWidth
    // does not centre the report again until setUpPage runs.
    pageSetup_.leftMargin = centredLeftMargin(pageSetup_.pageWidth(), reportWidth_);
}

ReportSection& DataReport::addSection(SectionKind kind, const QString& name, int height)
{
    int level = 0;
    if (kind == SectionKind::GroupHeader || kind == SectionKind::GroupFooter) {
        int headers = 0;
        int footers = 0;
        for (const ReportSection& s : sections_) {
            headers += s.kind() == SectionKind::GroupHeader;
            footers += s.kind() == SectionKind::GroupFooter;
        }
        // A header's level is the number of headers before it; a footer closes the innermost
        // header still open. After two headers and no footers a footer gets level 1, the next one
        // level 0, and any further footer is clamped at 0.
        level = kind == SectionKind::GroupHeader ? headers : std::max(0, headers - 1 - footers);
    }
    sections_.emplace_back(kind, name, height, level);
    // sections_ is a deque, so the reference returned here stays valid when more sections are
    // added at the end.
    return sections_.back();
}

ReportSection& DataReport::section(const QString& name)
{
    for (ReportSection& s : sections_) {
        if (s.name().compare(name, Qt::CaseInsensitive) == 0)
            return s;
    }
    throw RuntimeError(errUnknownName, QStringLiteral("Report %1 has no section %2").arg(name_, name),
                       QStringLiteral("DataReport.section"));
}

const ReportSection& DataReport::section(const QString& name) const
{
    return const_cast<DataReport*>(this)->section(name);
}

ReportControl& DataReport::control(const QString& sectionName, const QString& controlName)
{
    return section(sectionName).control(controlName);
}

const ReportSection* DataReport::sectionOf(SectionKind kind, int level) const
{
    for (const ReportSection& s : sections_) {
        if (s.kind() == kind && s.level() == level)
            return &s;
    }
    return nullptr;
}

int DataReport::groupDepth() const
{
    int depth = 0;
    for (const ReportSection& s : sections_)
        depth += s.kind() == SectionKind::GroupHeader;
    return depth;
}

void DataReport::setData(std::shared_ptr<const ReportData> data)
{
    data_ = std::move(data);
    source_ = nullptr;
}

void DataReport::setDataSource(std::function<std::shared_ptr<const ReportData>()> snapshot)
{
    source_ = std::move(snapshot);
    data_.reset();
}

std::shared_ptr<const ReportData> DataReport::snapshot() const
{
    // A source is called on every layout, so each preview, print or export reads the rows as they
    // are at that moment.
    return source_ ? source_() : data_;
}

PageLayout DataReport::layOut() const
{
    const std::shared_ptr<const ReportData> data = snapshot();
    return layOutReport(*this, data.get());
}

ReportPreview* DataReport::Show(QWidget* parent) const
{
    PageLayout pages = layOut();  // raises before any window exists
    for (int page = 1; progress_ && page <= pages.pageCount(); ++page)
        progress_(page, pages.pageCount());
    auto* preview = new ReportPreview(std::move(pages), parent);
    preview->show();
    preview->raise();
    preview->activateWindow();
    return preview;
}

bool DataReport::PrintReport(QWidget* owner) const
{
    return printPages(layOut(), owner);
}

void DataReport::exportPdf(const QString& path) const
{
    writePdf(layOut(), path);
}

}  // namespace report
