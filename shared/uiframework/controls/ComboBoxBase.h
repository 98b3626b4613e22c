#pragma once

// The base of the framework's combo boxes, and the choice editor of a list
// cell built on it.

#include "uiframework/lists/CellEdit.h"
#include "uiframework/core/NameValue.h"
#include "uiframework/core/WndHelper.h"

#include <QComboBox>

namespace MFCUtil {

class CComboBoxBase : public CWndMixin<QComboBox> {
    Q_OBJECT

public:
    explicit CComboBoxBase(QWidget* parent = nullptr);
    Q_DISABLE_COPY_MOVE(CComboBoxBase)

    // Appends the choices (name shown, value as item data).
    void AddChoices(const NameValueArray& choices);
};

// A drop-down list over a list cell; deletes itself when its edit ends.
class CComboCellEdit : public CComboBoxBase, public CCellEdit {
    Q_OBJECT

public:
    CComboCellEdit(QWidget* parent, const QRect& rectangle, const NameValueArray& choices = {});

    // Selects the entry whose name is exactly the text; none when none is.
    void SetText(const Util::String& text) override;
};

}  // namespace MFCUtil
