#pragma once

// The print preview: a job run onto recorded pages, each with the paper and
// orientation it was printed on, so that a printout that turns to landscape
// part way shows every page whole; and the window that shows them.

#include "uiframework/printing/PrintView.h"

#include <QDialog>
#include <QPageLayout>
#include <QPicture>

#include <memory>
#include <vector>

class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace MFCUtil {

// One recorded page: what was drawn, in the printer's pixels from the corner
// of the printable area, and the page layout it was drawn for.
class CPreviewPage : public QPicture {
public:
    CPreviewPage(const QPageLayout& layout, int resolution);

    const QPageLayout& GetLayout() const { return layout; }
    int GetResolution() const { return resolution; }
    // The whole sheet and the printable area on it, in the printer's pixels.
    QSize GetPaperPixels() const;
    QRect GetPrintablePixels() const;
    // The sheet drawn into an image of the width in pixels, paper white.
    QImage Render(int width) const;

protected:
    int metric(PaintDeviceMetric metric) const override;

private:
    QPageLayout layout;
    int resolution;
};

// A print target that records every page, taking the printer's page layout
// as it stands when the page begins.
class CPreviewTarget : public CPrintTarget {
public:
    explicit CPreviewTarget(QPrinter& printer) : printer(printer) {}
    QPaintDevice* Device() override;
    bool NewPage() override;
    QRect PrintableArea() const override;

    std::vector<std::unique_ptr<CPreviewPage>> TakePages() { return std::move(pages); }

private:
    QPrinter& printer;
    std::vector<std::unique_ptr<CPreviewPage>> pages;
};

class CPrintPreviewDialog : public QDialog {
    Q_OBJECT
public:
    // The controls' ids, those of the preview commands.
    enum : int {
        IDC_CLOSE = 58112,
        IDC_NUMBER = 58113,
        IDC_NEXT = 58114,
        IDC_PREVIOUS = 58115,
        IDC_PRINT = 58116,
        IDC_ZOOM_IN = 58117,
        IDC_ZOOM_OUT = 58118,
    };

    CPrintPreviewDialog(std::vector<std::unique_ptr<CPreviewPage>> pages, QWidget* parent = nullptr);
    ~CPrintPreviewDialog() override;

    int GetPageCount() const { return static_cast<int>(pages.size()); }
    const CPreviewPage& GetPage(int index) const { return *pages.at(static_cast<std::size_t>(index)); }
    // The page at the top of the view, from 0.
    int GetCurrentPage() const { return current; }
    void ShowPage(int index);
    // Screen pixels per inch of paper.
    double GetZoom() const { return zoom; }
    void SetZoom(double pixelsPerInch);
    // Whether the dialog closed with its Print... button.
    bool IsPrintChosen() const { return printChosen; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void LayOutPages();
    void UpdateControls();

    std::vector<std::unique_ptr<CPreviewPage>> pages;
    std::vector<QWidget*> sheets;
    QScrollArea* scroller = nullptr;
    QVBoxLayout* column = nullptr;
    QLabel* number = nullptr;
    int current = 0;
    double zoom = 0;
    bool printChosen = false;
};

}  // namespace MFCUtil
