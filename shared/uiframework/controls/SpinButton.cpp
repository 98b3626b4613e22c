#include "uiframework/controls/SpinButton.h"

#include "platform/Clock.h"
#include "uiframework/core/WindowUtil.h"

#include <QEvent>
#include <QToolButton>
#include <QVBoxLayout>

namespace MFCUtil {

CSpinButtonCtrl::CSpinButtonCtrl(QWidget* parent)
    : CWndMixin<QWidget>(parent), up(new QToolButton(this)), down(new QToolButton(this))
{
    SetWindowClassName(this, "msctls_updown32");
    setFocusPolicy(Qt::NoFocus);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (QToolButton* button : {up, down}) {
        button->setArrowType(button == up ? Qt::UpArrow : Qt::DownArrow);
        // An arrow has no text: a screen reader reads its direction.
        button->setAccessibleName(button == up ? tr("Up") : tr("Down"));
        button->setFocusPolicy(Qt::NoFocus);
        button->setAutoRepeat(true);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        layout->addWidget(button);
    }
    // The held time starts when the mouse goes down: the buttons' own
    // "pressed" comes again with each repeat of a held button.
    up->installEventFilter(this);
    down->installEventFilter(this);
    connect(up, &QToolButton::clicked, this, [this] { Click(1); });
    connect(down, &QToolButton::clicked, this, [this] { Click(-1); });
}

bool CSpinButtonCtrl::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick)
        Press();
    return CWndMixin<QWidget>::eventFilter(watched, event);
}

void CSpinButtonCtrl::Press()
{
    pressedAt = Platform::CurrentClock().NowMicroseconds();
}

int CSpinButtonCtrl::CurrentIncrement() const
{
    // The last entry whose time the button has been held for.
    const std::int64_t held = pressedAt < 0 ? 0 : Platform::CurrentClock().NowMicroseconds() - pressedAt;
    int increment = accel.front().increment;
    for (const Accel& entry : accel) {
        if (held >= std::int64_t(entry.seconds) * 1000000)
            increment = entry.increment;
    }
    return increment;
}

void CSpinButtonCtrl::SetRange(int newMinimum, int newMaximum)
{
    minimum = newMinimum;
    maximum = newMaximum;
    update();
}

void CSpinButtonCtrl::SetAccel(const std::vector<Accel>& table)
{
    if (!table.empty())
        accel = table;
}

void CSpinButtonCtrl::Click(int direction)
{
    emit DeltaPos(direction * CurrentIncrement());
}

}  // namespace MFCUtil

#include "moc_SpinButton.cpp"
