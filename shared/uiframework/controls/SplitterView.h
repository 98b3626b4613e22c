#pragma once

// Two existing windows (panes) side by side, or one above the other, with a
// one-pixel bar between them that the user can drag. Optionally a caption
// strip with the first pane's title above the first pane, and a close button
// that hides and shows the first pane. A named splitter keeps whether each
// pane is shown and where the bar stands in the settings (section "View").

#include "foundation/String.h"
#include "uiframework/core/WndHelper.h"

#include <QPointer>

class QToolButton;

namespace MFCUtil {

class CSplitterView : public CWndBase {
    Q_OBJECT
public:
    enum : int { IDC_CLOSE_PANE = 20044, IDI_CLOSE_PANE = 20062, CAPTION_HEIGHT = 16, CLOSE_BUTTON_SIZE = 12 };

    CSplitterView(QWidget* firstPane, QWidget* secondPane, bool horizontal, bool draggable, bool closeButton,
                  bool captionStrip, QWidget* parent = nullptr);
    CSplitterView(const Util::String& name, QWidget* firstPane, QWidget* secondPane, bool horizontal,
                  bool draggable, bool closeButton, bool captionStrip, QWidget* parent = nullptr);
    ~CSplitterView() override;

    void SetLeftPane(QWidget* pane);
    void SetRightPane(QWidget* pane);
    virtual void ShowLeftPane(bool show);
    virtual void ShowRightPane(bool show);
    virtual void RecalcLayout();
    void SetSplitPos(int split);
    // Moves the bar so that the pane keeps its current size; 0 when there is
    // no such pane.
    int FitPane(bool second);
    void OnClosePane();

    QRect GetBarRect() const;
    QRect GetCaptionRect() const;
    bool HitTestBar(const QPoint& point) const;

    // A one-pixel frame around the whole splitter.
    void SetBorder(bool border);
    bool HasBorder() const { return border; }

    bool IsLeftShown() const { return *leftShown; }
    bool IsRightShown() const { return *rightShown; }
    int GetSplitPos() const { return *split; }
    bool IsDragging() const { return dragging; }
    const Util::String& GetName() const { return name; }
    QToolButton* GetCloseButton() const { return closeButtonWindow; }

    int paneMarginX = 0;
    int paneMarginY = 0;
    int minSplit = 0;
    // The bar's thickness: one pixel is a plain line; a thicker bar is drawn
    // as the style's splitter handle, so that it shows where to drag.
    int barWidth = 1;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Create();
    QRect ClientArea() const;
    bool Takes(const QPointer<QWidget>& pane, bool shown) const;
    bool CanDrag() const;
    // grip: the pressed point; the bar keeps its distance to the pointer.
    void StartDragging(const QPoint& grip);
    void StopDragging();

    bool draggable;
    bool horizontal;
    bool captionStrip;
    bool closeButton;
    bool border = false;
    QToolButton* closeButtonWindow = nullptr;
    bool ownLeftShown = true;
    bool ownRightShown = true;
    int ownSplit = 100;
    bool* leftShown = &ownLeftShown;
    bool* rightShown = &ownRightShown;
    int* split = &ownSplit;
    QPointer<QWidget> firstPane;
    QPointer<QWidget> secondPane;
    bool dragging = false;
    int gripOffset = 0;
    bool forwardingKey = false;
    bool keyCameBack = false;
    Util::String name = "Anonymous";
};

}  // namespace MFCUtil
