#pragma once

// The left pane of the soft-keys page: every function of the soft-key table
// that the product's model offers, as keys to drag into the grid. The twelve
// source keys come first; those of sources not in use are disabled.

#include "uiframework/core/WndHelper.h"

#include <vector>

class CAvailableButton;
class CButtonCtrl;
class CProduct;
class CProductType;
class CSoftButtons;

class CAvailableTab : public MFCUtil::CWndBase {
    Q_OBJECT
public:
    enum : int { IDC_FIRST_BUTTON = 2244, IDC_TAB = 32466 };
    // The layout's pitch and key sizes.
    enum : int { PITCH_X = 41, PITCH_Y = 26, KEY_WIDTH = 40, KEY_HEIGHT = 25, MARGIN = 2, MIN_WIDTH = 82 };

    CAvailableTab(CButtonCtrl* grid, CSoftButtons& keys, CProduct& product, QWidget* parent = nullptr);

    // The source keys take the sources' legends, descriptions and use.
    void UpdateSourceKeys();
    // Whether the model offers the function-table row.
    static bool IsOffered(const CProductType* type, int row);

    const std::vector<CAvailableButton*>& GetButtons() const { return buttons; }
    // Places the keys in rows within the width; answers the height they take.
    int LayOutButtons(int width);
    int GetHelpText(const QPoint& point, Util::String& text) override;
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    CSoftButtons& keys;
    CProduct& product;
    std::vector<CAvailableButton*> buttons;
};
