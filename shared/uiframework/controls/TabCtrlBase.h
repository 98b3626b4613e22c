#pragma once

// The tab control of the framework: item data per tab, and the dialog it sits
// in takes it as the background of its transparent controls.

#include "uiframework/core/WndHelper.h"

#include <QTabBar>

#include <cstdint>

namespace MFCUtil {

class CTabCtrlBase : public CWndMixin<QTabBar> {
    Q_OBJECT
public:
    explicit CTabCtrlBase(QWidget* parent = nullptr);

    bool SetItemData(int index, std::intptr_t value);
    std::intptr_t GetItemData(int index) const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void BecomeBackgroundSource();
    void InvalidateParentArea();
};

}  // namespace MFCUtil
