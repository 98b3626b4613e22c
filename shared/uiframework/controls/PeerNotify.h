#pragma once

// A companion control of an in-place editor (the spin button beside an integer
// editor, the "..." button beside a DAB frequency editor). Its one notice goes
// on to the editor, its peer, as a message: the spin's step as WM_NOTIFY with
// the code UDN_DELTAPOS (wParam the peer's id, lParam the step), the button's
// click as WM_COMMAND with the code BN_CLICKED in the high word of wParam. The
// control never takes the focus, so using it leaves the peer's edit going.

#include "uiframework/controls/SpinButton.h"
#include "uiframework/core/Messages.h"
#include "uiframework/core/WindowUtil.h"
#include "uiframework/core/WndHelper.h"

#include <QPointer>
#include <QPushButton>

#include <type_traits>

namespace MFCUtil {

enum : unsigned { WM_NOTIFY = 0x004E };
enum : int { UDN_DELTAPOS = -722, BN_CLICKED = 0 };

template <class Control, int Code>
class CPeerNotify : public Control {
public:
    CPeerNotify(QWidget* parent, QWidget* peer) : Control(parent), peer(peer)
    {
        this->setFocusPolicy(Qt::NoFocus);
        if constexpr (std::is_base_of_v<CSpinButtonCtrl, Control>) {
            QObject::connect(this, &CSpinButtonCtrl::DeltaPos, this, [this](int step) {
                SendMessage(this->peer, WM_NOTIFY, static_cast<WPARAM>(GetControlId(this->peer)),
                            static_cast<LPARAM>(step));
            });
        } else {
            QObject::connect(this, &QPushButton::clicked, this, [this] {
                const auto code = static_cast<WPARAM>(static_cast<unsigned>(Code) & 0xFFFF);
                SendMessage(this->peer, WM_COMMAND,
                            (code << 16) | static_cast<WPARAM>(GetControlId(this->peer) & 0xFFFF), 0);
            });
        }
    }

    QWidget* GetPeer() const { return peer; }

private:
    QPointer<QWidget> peer;
};

}  // namespace MFCUtil
