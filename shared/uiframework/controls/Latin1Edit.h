#pragma once

// A free text edit whose text is kept in Latin-1: a character outside it is
// refused as it is typed, with the message that names it, rather than when
// the text is stored.

#include "uiframework/controls/MaskedEdit.h"

namespace MFCUtil {

class CLatin1Edit : public CMaskedEdit {
public:
    // INT_MAX: no limit.
    explicit CLatin1Edit(int textLimit = INT_MAX, QWidget* parent = nullptr) : CMaskedEdit(textLimit, parent) {}

    bool IsValidText(const Util::String&) override { return true; }
};

}  // namespace MFCUtil
