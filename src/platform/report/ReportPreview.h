#pragma once
#include "PageLayout.h"

#include <QWidget>

class QLabel;
class QScrollArea;

namespace report {

class PageStackView;

// Non-modal preview of finished pages, from which the user prints or saves a PDF.
// It owns its pages: later changes of the report or its data do not reach it.
class ReportPreview : public QWidget {
    Q_OBJECT
public:
    explicit ReportPreview(PageLayout pages, QWidget* parent = nullptr);

    const PageLayout& pages() const { return pages_; }
    double zoom() const;
    void setZoom(double zoom);  // 1.0: 15 twips a pixel

public slots:
    bool print();      // through the print dialog hook
    bool saveAsPdf();  // through the save-file dialog hook

private:
    void buildToolBar();
    void showError(const QString& text);

    PageLayout pages_;
    PageStackView* view_ = nullptr;
    QScrollArea* scroll_ = nullptr;
};

}  // namespace report
