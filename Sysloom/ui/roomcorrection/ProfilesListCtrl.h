#pragma once

// The document's correction profiles as a list: name, measurement layout,
// filters used and filters still available in the layout's budget. A row
// carries its profile. Names are edited in place, at most 10 characters and
// never another profile's name; commands for the room-correction page (new,
// store, rename, copy, delete, edit, build) leave through Command.

#include "uiframework/lists/ListCtrlBase.h"

namespace Tulme {

class CProfile;

class CProfilesListCtrl : public MFCUtil::CTListCtrlBase<CProfile> {
    Q_OBJECT
public:
    enum : int {
        IDC_LIST = 3260,
        ID_NEW = 3204,
        ID_BUILD = 3205,
        ID_COPY = 3206,
        ID_DELETE = 3207,
        ID_EDIT = 3209,
        ID_RENAME = 3211,
        ID_STORE = 3212,
    };
    static constexpr int maxRows = 12;
    static constexpr int maxNameLength = 10;

    explicit CProfilesListCtrl(QWidget* parent = nullptr);

    // "Profile name", "Layout", "Filters", "Available".
    void InsertColumns();
    void Refresh() override;
    void BeginRename(int row);

    Util::String GetCellText(int row, int column) override;
    int GetItemIconId(int row) override;
    bool CanEditCell(int row, int column) override;
    void EditCell(int row, int column) override;
    bool ValidateCellText(int row, int column, const Util::String& text) override;
    void SetCellText(int row, int column, const Util::String& text) override;
    int ShowItemMenu(int x, int y, int row, int column, QMenu* menu) override;

signals:
    // A command for the page, about the selected row's profile.
    void Command(int id);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
};

}  // namespace Tulme
