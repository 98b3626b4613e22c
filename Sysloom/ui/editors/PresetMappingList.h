#pragma once

// The table of the DSP preset each source of the system starts in, by the kind
// of audio stream it receives: one row per source key in use, one column per
// stream type ("2ch Music", "M/ch Music", "2ch Movie", "M/ch Movie"). A cell
// is the source folder's preset item in the controller, edited with a drop
// list of the presets the controller offers for that stream type; a stream the
// source cannot deliver (an analogue input carries music only, of its own
// width) reads "n/a" and cannot be edited.

#include "ui/pageinfo/PropertyPageInfo.h"
#include "ui/properties/PropertyList.h"

class CProduct;
class CPresetMappingList;

// The list as a page of its own.
class CPresetMappingInfo : public CPropertyPageInfo {
public:
    CPresetMappingInfo(CPresetMappingList& list, CProduct* controller);

    Util::String GetTitle() const override;
    Util::String GetInfoText() const override;
};

class CPresetMappingList : public CPropertyList {
    Q_OBJECT
public:
    // The stream columns, after the "Source" column.
    enum Column : int { SOURCE, MUSIC2, MUSIC6, MOVIE2, MOVIE6, COLUMN_COUNT };

    explicit CPresetMappingList(QWidget* parent = nullptr);
    ~CPresetMappingList() override;

    CPresetMappingInfo& GetPageInfo() { return pageInfo; }
    // The controller whose source folders the cells are: the system's first product.
    static CProduct* GetController();

    // One row per source key in use, sorted again as the user last chose.
    void Refresh() override;
    // The source key of a row.
    virtual int GetRowSource(int row) const;
    // The controller's folder of the row's source; for a stream column, its item.
    CItem* GetCellItem(int row, int column) override;
    // The cell item's type when the source can deliver the column's stream.
    CItemType* GetEditType(int row, int column) override;
    // Whether the source on the key can deliver the column's stream type.
    static bool CanDeliver(int key, int column);
    // Maps every source off a preset number that is no longer offered (a
    // deleted user preset): to the item's default, else its first choice.
    static void ReleasePreset(CProduct& controller, int number);

    Util::String GetCellText(int row, int column) override;
    int GetItemIconId(int row) override;
    QIcon GetItemIcon(int row) override;
    int GetHelpText(const QPoint& point, Util::String& text) override;
    // An accepted drop-list choice sets the item to the chosen preset number.
    bool OnWndMsg(unsigned message, MFCUtil::WPARAM wParam, MFCUtil::LPARAM lParam,
                  MFCUtil::LRESULT* result) override;

private:
    CPresetMappingInfo pageInfo;
};
