#pragma once

// The tool bar above the speaker distances plan: "&Scale to Fit", the zoom
// control and a ruler that shows the plan's scale in feet or metres. Its
// button and zoom steps go to the plan.

#include "uiframework/core/WndHelper.h"

class CSpeakerDistanceCtrl;
class QPushButton;

namespace MFCUtil {
class CSpinButtonCtrl;
}

// A horizontal ruler at the plan's scale.
class CScale : public MFCUtil::CWndBase {
    Q_OBJECT
public:
    enum : int { IDC_RULER = 701 };

    explicit CScale(QWidget* parent = nullptr);

    void SetScale(double value);
    double GetScale() const { return scale; }
    void Draw(QPainter& painter) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double scale = 1.0;
};

class CSpeakerDistanceBar : public MFCUtil::CWndBase {
    Q_OBJECT
public:
    CSpeakerDistanceBar(CSpeakerDistanceCtrl& plan, QWidget* parent = nullptr);

    CScale& GetRuler() const { return *ruler; }
    MFCUtil::CSpinButtonCtrl& GetZoom() const { return *zoom; }
    QPushButton& GetScaleToFit() const { return *scaleToFit; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    CScale* ruler;
    MFCUtil::CSpinButtonCtrl* zoom;
    QPushButton* scaleToFit;
    CSpeakerDistanceCtrl& plan;
};
