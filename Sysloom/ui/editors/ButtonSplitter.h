#pragma once

// The "Soft Keys" page of a product with soft keys: the available functions
// on the left, the product's key grid on the right, and the printable list of
// the keys. Entering the page loads the grid from the product; leaving it
// writes the grid back.

#include "ui/pageinfo/PrintingDelegatedToList.h"
#include "ui/pageinfo/PropertyPageInfo.h"
#include "uiframework/controls/SplitterView.h"

class CAvailableTab;
class CButtonCtrl;
class CProduct;
class CSoftButtons;
class CSoftKeyList;

class CButtonSplitter : public MFCUtil::CSplitterView, public CPrintingDelegatedToList, public CPropertyPageInfo {
    Q_OBJECT
public:
    enum : int { MIN_SPLIT = 85, IDH_KEY_FUNCTIONS = 306, IDH_SOFT_KEYS = 32454 };

    // The product must have soft keys.
    CButtonSplitter(CProduct& product, CSoftButtons& keys, QWidget* parent = nullptr);
    ~CButtonSplitter() override;

    Util::String GetInfoText() const override;
    Util::String GetTitle() const override;
    // The page's rules for the product, built or not.
    static Util::String InfoText();
    static Util::String TitleFor(const CProduct& product);
    bool OnEnter(int step) override;
    bool OnLeave(int step) override;

    // The model's exchange: loading reads the grid from the product's keys,
    // saving writes it into them.
    void ExchangeData(bool save);

    CAvailableTab& GetAvailableTab() const { return *available; }
    CButtonCtrl& GetGrid() const { return *grid; }
    CSoftKeyList& GetKeyList() const { return *keyList; }

    // Every soft-keys page that exists, for the model's requests.
    static const std::vector<CButtonSplitter*>& GetPages();

private:
    CProduct& product;
    CSoftKeyList* keyList;
    CButtonCtrl* grid;
    CAvailableTab* available;
};

// Every soft-keys page reloads its grid from its product.
void ReloadSoftKeyPages();
// The soft-keys page of the product loads or saves its grid.
void ExchangeSoftKeyPageData(const CProduct& product, bool save);
