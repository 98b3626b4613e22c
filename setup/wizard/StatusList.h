#pragma once

// The properties of one component in two columns: installed and available
// version, download and size.

#include "uiframework/lists/ListCtrlBase.h"

class CInstallInfo;

class CStatusList : public MFCUtil::CListCtrlBase {
    Q_OBJECT
public:
    explicit CStatusList(QWidget* parent = nullptr);

    void SetRecord(const CInstallInfo* shown);
    Util::String GetCellText(int row, int column) override;
    int GetItemIconId(int row) override;
    bool IsCellDisabled(int row, int column) override;

private:
    const CInstallInfo* record = nullptr;
};
