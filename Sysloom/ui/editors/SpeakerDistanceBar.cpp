/*
 * Paints a ruler from the plan's current scale and turns clicks on a button and a spin control
 * into calls on the plan. Control runs from the bar to the plan; the scale comes back the other
 * way, when the plan hands its new value to the ruler through SetScale, which repaints it. The bar
 * holds a reference to the plan, so the plan must still exist when a click arrives.
 */
#include "ui/editors/SpeakerDistanceBar.h"

#include "model/products/ModelApplication.h"
#include "ui/editors/SpeakerDistanceCtrl.h"
#include "ui/editors/SpeakerDistanceGeometry.h"
#include "ui/productspage/WndProduct.h"
#include "uiframework/controls/SpinButton.h"
#include "uiframework/core/WindowUtil.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPushButton>

#include <algorithm>

namespace {

constexpr int kRulerMargin = 7;
constexpr int kBarGap = 7;

}  // namespace

CScale::CScale(QWidget* parent) : CWndBase(parent)
{
    setWindowTitle(QStringLiteral("Ruler"));
    MFCUtil::SetControlId(this, IDC_RULER);
}

void CScale::SetScale(double value)
{
    scale = value;
    update();
}

void CScale::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    Draw(painter);
}

void CScale::Draw(QPainter& painter) const
{
    const bool metric = GetModelApplication().UseMetricUnits();
    painter.save();
    painter.setPen(QPen(Qt::black, 1));
    painter.setBackgroundMode(Qt::TransparentMode);
    painter.setFont(CWndProduct::SmallFont());
    const QFontMetrics metrics(painter.font());
    painter.drawText(QPoint(0, metrics.ascent()),
                     metric ? QStringLiteral("Scale (metres)") : QStringLiteral("Scale (feet)"));

    const int length = width() - 2 * kRulerMargin;
    const int step = SpeakerPlan::RulerStep(length, scale, metric);
    const int span = 4 * step;
    // A step of 0 makes span 0 too; counting on by at least 1 then draws the zero mark once, where
    // adding 0 would loop for ever.
    const int each = std::max(step, 1);
    const int lineY = height() / 2;
    int previousX = kRulerMargin;
    for (int v = 0; v <= span; v += each) {
        // v counts half feet, or centimetres when metric, and scale is pixels per half foot, hence
        // the division by 15.24. At scale 10, 1 foot (v = 2) falls 20 pixels from the margin and 1
        // metre (v = 100) falls 65, as 1000 / 15.24 is cut to 65.
        const int x = kRulerMargin + (metric ? static_cast<int>(v * scale / 15.24) : static_cast<int>(v * scale));
        painter.drawLine(previousX, lineY, x, lineY);
        previousX = x;
        // Whole units get a longer tick. Metric marks between them carry one decimal, so v = 150
        // reads 1.5, while half feet stay bare.
        const bool whole = metric ? v % 100 == 0 : v % 2 == 0;
        const int reach = whole ? 4 : 2;
        painter.drawLine(x, lineY - reach, x, lineY + reach);
        QString label;
        if (metric)
            label = whole ? QString::number(v / 100) : QStringLiteral("%1.%2").arg(v / 100).arg((v % 100) / 10);
        else if (whole)
            label = QString::number(v / 2);
        if (!label.isEmpty()) {
            const int textWidth = metrics.horizontalAdvance(label);
            painter.drawText(QPoint(x - textWidth / 2, lineY + 4 + metrics.ascent()), label);
        }
    }
    painter.restore();
}

CSpeakerDistanceBar::CSpeakerDistanceBar(CSpeakerDistanceCtrl& plan, QWidget* parent)
    : CWndBase(parent),
      ruler(new CScale(this)),
      zoom(new MFCUtil::CSpinButtonCtrl(this)),
      scaleToFit(new QPushButton(QStringLiteral("&Scale to Fit"), this)),
      plan(plan)
{
    setWindowTitle(QStringLiteral("Speaker distance bar"));
    MFCUtil::SetControlId(zoom, CSpeakerDistanceCtrl::IDC_ZOOM);
    MFCUtil::SetControlId(scaleToFit, CSpeakerDistanceCtrl::IDC_SCALE_TO_FIT);
    zoom->SetRange(0, 10);
    zoom->setFixedSize(20, 20);
    scaleToFit->setFixedSize(90, 20);
    scaleToFit->setToolTip(
        QStringLiteral("The largest scale such that the speakers can still be displayed in the window."));
    ruler->SetScale(plan.GetScale());
    connect(scaleToFit, &QPushButton::clicked, this, [this] { this->plan.ScaleToFit(); });
    connect(zoom, &MFCUtil::CSpinButtonCtrl::DeltaPos, this, [this](int step) { this->plan.Zoom(step); });
}

void CSpeakerDistanceBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Base));
}

void CSpeakerDistanceBar::resizeEvent(QResizeEvent*)
{
    // With the fixed sizes the button starts at 7, the zoom control at 104 and the ruler at 131.
    int x = kBarGap;
    scaleToFit->move(x, (height() - scaleToFit->height()) / 2);
    x += scaleToFit->width() + kBarGap;
    zoom->move(x, (height() - zoom->height()) / 2);
    x += zoom->width() + kBarGap;
    ruler->setGeometry(x, 0, 200, height());
}

#include "moc_SpeakerDistanceBar.cpp"
