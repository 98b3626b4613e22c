#pragma once

// The edit of a system source's legend: at most 5 characters, and only what
// the "Source Legend" item type accepts.

#include "uiframework/controls/MaskedEdit.h"

class CLabelEdit : public MFCUtil::CMaskedEdit {
    Q_OBJECT
public:
    explicit CLabelEdit(QWidget* parent = nullptr);

    bool IsValidText(const Util::String& text) override;
    // The same test for a whole legend, outside an edit.
    static bool IsValidLegend(const Util::String& text);

protected:
    // Names the characters a legend does not take, and those it does.
    bool ExplainRefusal(const QString& refused) override;
};
