#pragma once

// Store: writes the document's settings for a product into it — the settings
// image and, for a product that keeps user types, the chosen user type with
// the compressed system document. CStoreCtrl is the same operation embedded
// as the Store page of the main window.

#include "ui/operations/FetchStoreDialog.h"
#include "ui/pageinfo/PropertyPageInfo.h"

class CStoreDialog : public CFetchStoreDialog {
    Q_OBJECT
public:
    // Template 0: the one the product (or the system) calls for.
    CStoreDialog(CProduct* product, QWidget* parent, int templateId = 0);

    // Refused while the checks before a store fail.
    bool Start(int phase) override;
    // Tells the Store pages of the product how the store went.
    void OnFinished() override;
    const Util::String& GetStoreLabel() const { return storeLabel; }
    // How long a product may take to answer again after the reset that ends a store.
    static constexpr int kResetTimeoutMs = 20000;

protected:
    bool CheckBeforeStore();
    void UiPhase1() override { ChooseType(); }
    void WorkerPhase2() override { StoreSettings(); }
    virtual void ChooseType();
    virtual void StoreSettings();

    Util::String storeLabel;
};

// Hands every item of the product's tree its value's bytes in the settings
// image, on the user-interface thread (the items belong to it). Throws, with
// the loudspeakers named, when the controller's settings would give some back
// as another kind: the store writes nothing then.
void WriteItemsToImage(MFCUtil::CAsyncOpDialog& dialog, CProduct& product);

class CStoreCtrl : public CStoreDialog, public CPropertyPageInfo {
    Q_OBJECT
public:
    CStoreCtrl(CProduct* product, QWidget* mainWindow);
    ~CStoreCtrl() override;

    Util::String GetInfoText() const override;
    Util::String GetTitle() const override;
    static constexpr int kSortOrder = SORT_STORE;
    int GetSortOrder() const override { return kSortOrder; }
    // The page's title and information text for the product, built or not.
    static Util::String TitleFor(const CProduct* product);
    static Util::String InfoTextFor(const CProduct* product);
    bool OnEnter(int direction) override;
    // Whether the page may be left; never while its store runs.
    bool OnLeave(int direction) override;
    // A store of the page's product has ended, on this page or in another
    // window (File > Store): the page judges by the last one.
    void NoteStore(bool failed);
    bool HasStored() const { return stored; }

private:
    bool stored = false;
    bool lastStoreFailed = false;
};
