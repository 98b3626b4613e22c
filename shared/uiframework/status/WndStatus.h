#pragma once

// The status box: a framed box with a 32-pixel icon and a word-wrapped
// message, shown only while it has text.

#include "foundation/String.h"
#include "uiframework/controls/WndIcon.h"

#include <QColor>

namespace MFCUtil {

class CWndStatus : public CWndIcon {
    Q_OBJECT

public:
    // An invalid colour means no background of its own (the parent's shows).
    CWndStatus(QColor background, Qt::PenStyle frameStyle, QWidget* parent = nullptr);
    ~CWndStatus() override;

    void SetBackground(QColor colour);
    void SetFrameStyle(Qt::PenStyle style);
    // The same text again changes nothing; a text shows the box, an empty
    // text hides it.
    void SetText(const Util::String& text);
    Util::String GetText() const { return text; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor background;
    Qt::PenStyle frameStyle;
    Util::String text;
};

}  // namespace MFCUtil
