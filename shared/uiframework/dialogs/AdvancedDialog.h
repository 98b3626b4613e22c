#pragma once

// A dialog split in two by a toggle button (control id 2121): the simple part
// above it and the advanced section below. The button shows or hides the
// section, the dialog takes the height of what is shown, and the choice is
// remembered per dialog template (a setting in section "Properties" named by
// the template id), so that the dialog opens the next time as it was left.
// Dialogs on the same template share the choice.
//
// A derived dialog builds its controls into SimplePart() and AdvancedSection(),
// each given a layout of its own; a dialog whose advanced section holds no
// control shows no toggle button.

#include "uiframework/dialogs/DialogBase.h"

class QPushButton;

namespace MFCUtil {

class CAdvancedDialog : public CDialogBase {
    Q_OBJECT
public:
    enum : int { IDC_ADVANCED_TOGGLE = 2121 };

    explicit CAdvancedDialog(int templateId, QWidget* parent = nullptr);

    bool OnInitDialog() override;
    bool OnCommand(int id) override;

    bool IsAdvanced() const { return advanced; }
    // Shows or hides the advanced section and remembers it.
    void Toggle();

    QPushButton* GetToggleButton() const { return toggle; }
    QWidget* SimplePart() const { return simplePart; }
    QWidget* AdvancedSection() const { return advancedSection; }

protected:
    // Shows the section for the remembered choice, marks the button's text
    // with "<< " (shown) or " >>" (hidden) and fits the dialog's height.
    void LayOut();
    // The etched line between the button and the shown section.
    void paintEvent(QPaintEvent* event) override;

private:
    bool& advanced;
    QWidget* simplePart;
    QPushButton* toggle;
    QWidget* advancedSection;
};

// The button text without its "<< " and " >>" markers.
QString StripAdvancedMarkers(QString text);

}  // namespace MFCUtil
