#pragma once

// A duration field of hours, minutes and seconds (with milliseconds), each part
// an edit with its own spin button. The value, a count of microseconds, lives
// only in the three texts and is kept in whole milliseconds within the limits;
// a spin step beyond a limit beeps and lands on it. Towards its parent it is
// one edit whose text is "hours:minutes:seconds" (WM_SETTEXT, WM_GETTEXT).

#include "uiframework/controls/SpinButton.h"
#include "uiframework/core/WndHelper.h"

#include <QRect>

#include <array>
#include <cstdint>

class QLineEdit;

namespace MFCUtil {

class CHMSEdit : public CWndBase {
    Q_OBJECT

public:
    enum Field { HOURS = 0, MINUTES = 1, SECONDS = 2 };

    explicit CHMSEdit(QWidget* parent = nullptr);
    Q_DISABLE_COPY_MOVE(CHMSEdit)

    bool Create(const QRect& rectangle, QWidget* parent, int id);

    void SetValue(std::uint64_t microseconds);
    bool GetValue(std::uint64_t& microseconds) const;

    // False (nothing changed) when minimum > maximum.
    bool SetLimits(std::uint64_t minimum, std::uint64_t maximum);
    std::uint64_t GetMinimum() const { return minimum; }
    std::uint64_t GetMaximum() const { return maximum; }

    // "hours:minutes:seconds"; a text that does not read as one leaves the
    // fields as they are.
    void SetText(const Util::String& text);
    Util::String GetText() const;

    QLineEdit* GetEdit(int field) const { return edits[field]; }
    CSpinButtonCtrl* GetSpin(int field) const { return spins[field]; }

    void OnDeltaPos(int field, int delta);

    // "Hours", "Minutes" or "Seconds" over a field's edit or spin, with the
    // control under the point; answers the field number 1 to 3, else 0.
    int GetHelpText(const QPoint& point, Util::String& text, QWidget*& window) const;
    int GetHelpText(const QPoint& point, Util::String& text) override;
    bool OnWndMsg(unsigned message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

signals:
    void Changed();

public:
    QSize sizeHint() const override;
    // Layouts never squeeze the fields below their text.
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    std::array<QLineEdit*, 3> edits{};
    std::array<CSpinButtonCtrl*, 3> spins{};
    std::uint64_t minimum = 0;
    std::uint64_t maximum = 86399999999ULL;
};

}  // namespace MFCUtil
