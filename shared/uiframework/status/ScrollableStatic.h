#pragma once

// The status pane: a bordered window holding a status list and, above it
// while an operation runs, a progress bar with its percentage.

#include "foundation/String.h"
#include "uiframework/status/StatusListBox.h"
#include "uiframework/core/WndHelper.h"

class QProgressBar;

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
    void SetProgress(int percent);
    int GetProgress() const;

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

    CStatusListBox statusList;
    QProgressBar* progress;
    int percentWidth = 0;  // of "100%" in the normal font
};

}  // namespace MFCUtil
