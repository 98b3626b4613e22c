#pragma once

// The "Connection Wizard": connects one product of the system to another,
// either by the default connections of the product's slot or one pair of
// connectors at a time. It runs after a product was inserted (with a check
// box that turns it off for future insertions) and from a product window.

#include "foundation/Vector.h"
#include "uiframework/dialogs/PropertySheet.h"
#include "ui/productspage/wizard/DefaultConnections.h"

class CConnectChooseConnectorsPage;
class CConnectChooseProductPage;
class CConnectChooseScenarioPage;
class CConnectChooseVideoSwitching;
class CProduct;
class QCheckBox;

class CConnectSheet : public MFCUtil::CPropertySheetBase, public CDefaultConnections {
    Q_OBJECT
public:
    enum : int { IDC_DONT_RUN = 20015 };

    // sourceSlot: the slot of the product's type, 12 for none. Shows "Cannot
    // Connect" when the product has no candidate and the user asked for the
    // wizard.
    CConnectSheet(CProduct* product, int sourceSlot, bool startedOnInsert, QWidget* parent);
    ~CConnectSheet() override;

    // Cancel at once, showing nothing, for a product the wizard skips.
    int DoModal() override;
    // Whether DoModal showed the wizard.
    bool WasShown() const { return shown; }

    const Util::Vector<CProduct*>& GetCandidates() const { return candidates; }
    bool IsStartedOnInsert() const { return startedOnInsert; }
    bool IsNotASource() const { return notASource; }
    bool GetUseDefaults() const { return useDefaults; }
    void SetUseDefaults(bool on) { useDefaults = on; }
    CConnectChooseScenarioPage* GetScenarioPage() const { return scenarioPage; }
    CConnectChooseVideoSwitching* GetVideoSwitchingPage() const { return videoSwitchingPage; }
    CConnectChooseProductPage* GetProductPage() const { return productPage; }
    CConnectChooseConnectorsPage* GetConnectorsPage() const { return connectorsPage; }
    QCheckBox* GetCheckBox() const { return checkBox; }

protected:
    bool OnInitDialog() override;
    void OnWizardFinish() override;
    void done(int result) override;
    int ChooseLaserdiscConnection(const CCardType& card) override;
    // The wizard of a product that goes closes, as its close box closes it.
    void OnWizardProductGoing() override;

private:
    void FindCandidates();
    void AddPages();

    CConnectChooseProductPage* productPage = nullptr;
    CConnectChooseScenarioPage* scenarioPage = nullptr;
    CConnectChooseConnectorsPage* connectorsPage = nullptr;
    CConnectChooseVideoSwitching* videoSwitchingPage = nullptr;
    bool useDefaults = true;
    bool shown = false;
    bool startedOnInsert;
    QCheckBox* checkBox = nullptr;
    bool notASource;
    Util::Vector<CProduct*> candidates;
};

// Runs the wizard for the product: after an insertion (no parent) or on the
// user's demand from a window. False when the user closed the wizard shown
// instead of finishing it.
bool RunConnectionWizard(CProduct& product, int sourceSlot, bool startedOnInsert, QWidget* parent);

// Makes the wizard the one the product windows' "Connect..." command runs.
void RegisterConnectionWizard();
