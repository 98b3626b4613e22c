#pragma once

// The resource bar's palettes: lists of what may be inserted into the system
// as it stands (controllers, sources, amplifiers, other products, loudspeakers,
// and the cards a Tavin controller or a Kalvo can still take). A row is dragged
// onto the diagram (a press on it starts the main window's drag) or
// double-clicked to insert it at once.

#include "model/products/ProductType.h"
#include "uiframework/lists/ListCtrlBase.h"

#include <vector>

class CCardType;
class CResourceBar;

class CProductPalette : public MFCUtil::CTListCtrlBase<CDropObject> {
    Q_OBJECT
public:
    CProductPalette(CResourceBar& bar, int id);

    // Makes the columns the Details setting asks for, refills and sorts.
    virtual void SetupColumns();
    Util::String GetCellText(int row, int column) override;
    QIcon GetItemIcon(int row) override;
    int GetItemIconId(int row) override;
    int GetHelpText(const QPoint& point, Util::String& text) override;
    // Columns sized to their contents also size the bar, which shows them.
    void AutoSizeColumns(bool stretchLast) override;
    int ShowItemMenu(int x, int y, int row, int column, QMenu* menu) override;
    bool OnWndMsg(unsigned message, MFCUtil::WPARAM wParam, MFCUtil::LPARAM lParam,
                  MFCUtil::LRESULT* result) override;

    const CProductType* GetRowType(int row) const { return static_cast<const CProductType*>(GetRowObject(row)); }
    const CDropObject* GetRowObject(int row) const { return GetItemObject(row); }
    CResourceBar& GetBar() const { return bar; }

    // Context-menu commands.
    enum : int { ID_INSERT = 100, ID_DETAILS = 101, ID_HIDE = 102 };

protected:
    // Shows the types, keeping the rows when they are the same; either way
    // sorted by the first column.
    void Fill(const std::vector<const CProductType*>& types);
    void FillObjects(const std::vector<const CDropObject*>& objects);
    // Adds the Details columns after the first.
    void SetupColumnsNamed(const std::vector<const char*>& headings);
    // The row's sort after a refill.
    virtual void SortRows();
    // Creates the product of the row through the factory; true when made.
    bool CreateRowProduct(int row);

    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

    CResourceBar& bar;
};

class CControllerPalette final : public CProductPalette {
    Q_OBJECT
public:
    explicit CControllerPalette(CResourceBar& bar) : CProductPalette(bar, 466) {}
    void Refresh() override;
    void OnDoubleClickRow(int row) override;
};

class CAmplifierPalette : public CProductPalette {
    Q_OBJECT
public:
    explicit CAmplifierPalette(CResourceBar& bar, int id = 471) : CProductPalette(bar, id) {}
    void Refresh() override;
    void OnDoubleClickRow(int row) override;
};

// Never shown as a tab: the Insert Product dialog offers the same list.
class COtherPalette final : public CAmplifierPalette {
    Q_OBJECT
public:
    explicit COtherPalette(CResourceBar& bar) : CAmplifierPalette(bar, 712) {}
    void Refresh() override;
};

class CSourcePalette final : public CProductPalette {
    Q_OBJECT
public:
    explicit CSourcePalette(CResourceBar& bar) : CProductPalette(bar, 465) {}
    void Refresh() override;
    void OnDoubleClickRow(int row) override;
};

class CSpeakerPalette final : public CProductPalette {
    Q_OBJECT
public:
    explicit CSpeakerPalette(CResourceBar& bar) : CProductPalette(bar, 463) {}
    void SetupColumns() override;
    void Refresh() override;
    void OnDoubleClickRow(int row) override;
    Util::String GetCellText(int row, int column) override;
    void SetMessageText(const Util::String& text);

protected:
    void SortRows() override;
};

class CCardPalette : public CProductPalette {
    Q_OBJECT
public:
    CCardPalette(CResourceBar& bar, int id);
    Util::String GetCellText(int row, int column) override;
    QIcon GetItemIcon(int row) override;
    int GetItemIconId(int row) override;
    int GetHelpText(const QPoint& point, Util::String& text) override;
    const CCardType* GetRowCard(int row) const;

protected:
    void FillCards(const std::vector<const CCardType*>& cards);
    void SortRows() override;
};

class CTavinCardPalette final : public CCardPalette {
    Q_OBJECT
public:
    explicit CTavinCardPalette(CResourceBar& bar) : CCardPalette(bar, 467) {}
    void Refresh() override;
    void OnDoubleClickRow(int row) override;
};

class CKalvoCardPalette final : public CCardPalette {
    Q_OBJECT
public:
    explicit CKalvoCardPalette(CResourceBar& bar) : CCardPalette(bar, 468) {}
    void Refresh() override;
    void OnDoubleClickRow(int row) override;
};
