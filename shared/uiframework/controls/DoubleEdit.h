#pragma once

// A fixed-point number edit: a value with a range and a number of decimals,
// kept as an integer (value x 10^decimals), an up-down button inside its right
// edge and error messages for bad input. CDoubleCellEdit is the same as a
// list-cell editor.

#include "foundation/String.h"
#include "uiframework/lists/CellEdit.h"
#include "uiframework/controls/SpinButton.h"
#include "uiframework/core/WndHelper.h"

#include <QLineEdit>
#include <QPointer>

#include <climits>
#include <utility>
#include <vector>

namespace MFCUtil {

class CDoubleEdit : public CWndMixin<QLineEdit> {
    Q_OBJECT

public:
    CDoubleEdit(int decimals, double minimum, double maximum, const Util::String& valueName,
                QWidget* parent = nullptr);
    ~CDoubleEdit() override;
    Q_DISABLE_COPY_MOVE(CDoubleEdit)

    // At most 10; rescales range and value (integer division when dropping).
    void SetDecimals(int decimals);
    void SetRange(double minimum, double maximum);
    // False (nothing changed) when the value lies outside the range.
    bool SetValue(double value);
    void ShowValue();
    // Parses the text into the value; refused text brings back the last good
    // text and shows why. Emits Committed on success.
    bool Commit();
    // Sets the text and commits it.
    void SetTextAndCommit(const QString& text);
    // (seconds, step) pairs; steps are in units of the value (scaled here).
    void SetAccel(const std::vector<std::pair<int, double>>& table);
    // The text as a fixed-point value within the range.
    bool ParseFixed(const Util::String& text, int& value) const;
    void ShowError(const Util::String& text);

    int GetValue() const { return value; }
    double GetRealValue() const { return static_cast<double>(value) / scale; }
    int GetDecimals() const { return decimals; }
    int GetScale() const { return scale; }
    int GetMinimum() const { return minimum; }
    int GetMaximum() const { return maximum; }
    const Util::String& GetLastGoodText() const { return lastGoodText; }
    CSpinButtonCtrl* GetSpin() const { return spin; }
    // The spin's step: the value moves by step (clamped to the range) unless
    // it already stands at the limit in that direction. False when refused.
    bool OnDeltaPos(int step);

signals:
    // The value was committed from the text (EN_UPDATE).
    void Committed();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // 64-bit parse; false when the text is not a fixed-point number.
    bool ParseFixed64(const Util::String& text, long long& result) const;
    Util::String FormatFixed(long long fixed, bool alwaysPoint) const;
    void CreateSpin();
    void GiveSpinAnId();
    void PlaceSpin();
    void ApplyTextLimit();
    void SetTextQuietly(const QString& text);

    Util::String valueName;
    int decimals = 0;
    int scale = 1;
    int minimum = INT_MIN;
    int maximum = INT_MAX;
    int value = 0;
    Util::String lastGoodText;
    bool inSetText = false;
    bool spinCreated = false;
    QPointer<CSpinButtonCtrl> spin;
};

class CDoubleCellEdit : public CDoubleEdit, public CCellEdit {
    Q_OBJECT

public:
    CDoubleCellEdit(int decimals, double minimum, double maximum, const Util::String& valueName,
                    QWidget* parent = nullptr, bool deleteWithWindow = false);

    void SetText(const Util::String& text) override;
};

}  // namespace MFCUtil
