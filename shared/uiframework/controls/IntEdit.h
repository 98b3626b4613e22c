#pragma once

// A 64-bit integer field: an edit showing the value with "," between groups of
// three digits and a spin button at its right. The value lives in the edit's
// text; it is kept a multiple of the step, and the spin keeps it within the
// limits, beeping when a step would leave them. Towards its parent it is one
// edit: its text is the edit's text (WM_SETTEXT, WM_GETTEXT), it takes the
// focus into the edit and tells of text changes with Changed.

#include "uiframework/controls/SpinButton.h"
#include "uiframework/core/WndHelper.h"

#include <QRect>

#include <cstdint>

class QLineEdit;

namespace MFCUtil {

class CIntEdit : public CWndBase {
    Q_OBJECT

public:
    enum { IDC_EDIT = 1000, IDC_SPIN = 1001 };

    explicit CIntEdit(QWidget* parent = nullptr);
    Q_DISABLE_COPY_MOVE(CIntEdit)

    bool Create(const QRect& rectangle, QWidget* parent, int id);

    // Shows the value rounded to the step; no limit is applied.
    void SetValue(std::int64_t value);
    // The text's value rounded to the step; false when the text is no number
    // or the value lies outside the limits.
    bool GetValue(std::int64_t& value) const;

    // False (nothing changed) when minimum > maximum.
    bool SetLimits(std::int64_t minimum, std::int64_t maximum);
    // False (nothing changed) for a step below 1.
    bool SetStep(int step);
    std::int64_t GetMinimum() const { return minimum; }
    std::int64_t GetMaximum() const { return maximum; }
    int GetStep() const { return step; }

    void SetText(const Util::String& text);
    Util::String GetText() const;

    QLineEdit* GetEdit() const { return edit; }
    CSpinButtonCtrl* GetSpin() const { return spin; }

    // A spin step of delta clicks.
    void OnDeltaPos(int delta);

    bool OnWndMsg(unsigned message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

    // Rounds up to a multiple of the step; a result beyond the 64-bit range
    // stays one step inside it.
    static std::int64_t RoundToStep(std::int64_t value, int step);

signals:
    // The text changed (EN_CHANGE).
    void Changed();

public:
    QSize sizeHint() const override;
    // Layouts never squeeze the fields below their text.
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QLineEdit* edit;
    CSpinButtonCtrl* spin;
    std::int64_t minimum = 0;
    std::int64_t maximum = INT64_MAX;
    int step = 1;
};

}  // namespace MFCUtil
