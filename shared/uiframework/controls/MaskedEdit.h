#pragma once

// An edit control that refuses every change making its text invalid (by the
// derived class's IsValidText) and applies a text limit.

#include "foundation/String.h"
#include "uiframework/core/WndHelper.h"

#include <QLineEdit>

#include <climits>

namespace MFCUtil {

class CMaskedEdit : public CWndMixin<QLineEdit> {
    Q_OBJECT

public:
    // INT_MAX: no limit.
    explicit CMaskedEdit(int textLimit = INT_MAX, QWidget* parent = nullptr);
    Q_DISABLE_COPY_MOVE(CMaskedEdit)

    virtual bool IsValidText(const Util::String& text) = 0;
    // While the message about a refused character is up.
    bool IsRefusing() const { return refusing; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    // Tells the user why a change was refused, the text restored already;
    // false leaves it to the edit's own answer: the message about characters
    // outside Latin-1, else a beep.
    virtual bool ExplainRefusal(const QString& refused);

private:
    void OnTextChanged(const QString& text);
    void SetTextQuietly(const QString& text);

    int textLimit;
    int selectionStart = 0;
    bool updating = false;
    bool refusing = false;
    Util::String lastAcceptedText;
};

}  // namespace MFCUtil
