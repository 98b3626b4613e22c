#pragma once

// The status pane: a bordered window holding a status list and, above it
// while an operation runs, a progress bar with its percentage.

#include "foundation/String.h"
#include "uiframework/status/StatusListBox.h"
#include "uiframework/core/WndHelper.h"

class QProgressBar;
class QTimer;

namespace MFCUtil {

class CScrollableStatic : public CWndBase {
    Q_OBJECT

public:
    enum : int { IDC_PROGRESS = 41, IDC_STATUS_LIST = 42 };

    CScrollableStatic();
    ~CScrollableStatic() override;

    // Places the pane into parent at the rectangle with the control id.
    bool Create(const QRect& rectangle, QWidget* parent, int id);

    void AddStatus(const char* text, int level, unsigned flags = 0);
    void SetStatus(int index, const char* text, int level, unsigned flags = 0);
    int GetLineCount() const;
    Util::String GetLineText(int index) const;

    void ShowProgress(bool show);
    bool IsProgressVisible() const;
    // The bar follows at most about 30 times a second: a value set sooner
    // after the last shown one is shown when that time has passed.
    void SetProgress(int percent);
    // The value last set, shown or about to be.
    int GetProgress() const;
    // The number of times the bar has been drawn at a new value.
    int GetProgressPaints() const { return progressPaints; }
    // How long the bar waits at least between two values it shows.
    static constexpr int kProgressPaintIntervalMs = 33;

    // Room for a few status lines and the bar, so that a layout gives the pane
    // a usable size.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    CStatusListBox& GetStatusList() { return statusList; }
    const CStatusListBox& GetStatusList() const { return statusList; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QRect ClientArea() const;
    QRect PercentageArea() const;
    int LineHeight() const;
    void PlaceChildren();
    void ShowWantedProgress();

    CStatusListBox statusList;
    QProgressBar* progress;
    QTimer* progressPace;
    int wantedProgress = 0;
    int progressPaints = 0;
    int percentWidth = 0;  // of "100%" in the normal font
};

}  // namespace MFCUtil
