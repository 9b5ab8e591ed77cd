#pragma once
#include "PageLayout.h"

class QPainter;
class QPrinter;
class QWidget;

namespace report {

// Draws one page; the painter's unit is one twip, its origin the paper's top left corner.
void paintPage(QPainter& painter, const Page& page);

QPageLayout paperLayout(const PageSetup& setup);  // A4 in the report's orientation, no margins

// Raises errCannotWrite when the file cannot be written.
void writePdf(const PageLayout& pages, const QString& path);

// Prints onto a printer already set up (its page range is honoured).
void printOnto(const PageLayout& pages, QPrinter& printer);
// Asks through the print dialog hook, then prints; false when the user cancels.
bool printPages(const PageLayout& pages, QWidget* owner = nullptr);

}  // namespace report
