#pragma once

// The default connections of one product (the wizard product) to another (the
// target, at first the controller): probing whether the tables of the
// target's model give one, describing what applying them would do, and
// applying them. Probing and describing change nothing in the system, cards
// included; applying frees the product's outputs first and restores the old
// wiring when nothing new could be made or the user cancelled.

#include "foundation/String.h"
#include "model/products/ProductWatch.h"
#include "model/system/ConnectionType.h"
#include "ui/productspage/wizard/DefaultConnectionTables.h"

#include <cstdint>

class CCardType;
class CConnection;
class CConnections;
class CProduct;

class CDefaultConnections {
public:
    // What an operation does: find out whether a default exists (Probe and
    // ProbeAgain), make the connections, or append one line of text per
    // connection it would make.
    enum Mode : int { Probe = 0, Connect = 1, ProbeAgain = 2, Describe = 3 };
    // The "Connect Laserdisc" answers; Closed when the dialog was closed
    // without OK.
    enum LaserdiscChoice : int { LaserdiscClosed = -1, LaserdiscCard = 0, LaserdiscDemodulator = 1, LaserdiscNone = 2 };

    // sourceSlot: the slot of the product's type (0-11), 12 for none. The
    // target starts as the first product of the system.
    CDefaultConnections(CProduct* wizardProduct, int sourceSlot);
    virtual ~CDefaultConnections() = default;
    CDefaultConnections(const CDefaultConnections&) = delete;
    CDefaultConnections& operator=(const CDefaultConnections&) = delete;

    CProduct* GetWizardProduct() const { return wizardProduct; }
    int GetSourceSlot() const { return sourceSlot; }
    CProduct* GetTarget() const { return target; }
    void SetTarget(CProduct* product) { target = product; }

    // Connects (or describes connecting) the first fitting connector of the
    // wizard product to the target's input; with sameKind only one of the
    // input's own kind fits.
    bool ConnectToInput(int mode, Util::String* text, CConnection* input, const CConnectionType::InputInfo& wanted,
                        bool sameKind);
    bool ApplyDefaultInput(const DefaultInput& row, int mode, Util::String* text, std::uint32_t kindMask);
    bool ApplyDefaultRow(const DefaultTable& table, int mode, Util::String* text, std::uint32_t kindMask);
    // The rules of the target's model.
    bool ApplyControllerDefaults(int mode, Util::String* text);
    // Everything the scenario page applies (Connect) or describes (Describe).
    void ApplyDefaultConnections(int mode, Util::String* text);

    // The last Falvo- or Grelt-family product of the system; null when none.
    CProduct* FindVideoSwitchingProduct() const;
    // The Hovan's two video switch cards feed that product already.
    bool IsVideoSwitchedByController() const;
    // 0: the Hovan switches video for the product, 1: the product for the
    // Hovan, 2: no video; the audio is connected to the Hovan in each case.
    void ConnectVideoSwitching(int variant);
    // The first output of a kind in the mask, any name.
    static CConnection* FindOutput(const CConnections& list, std::uint32_t kindMask);

    // Whether the user cancelled a question while defaults were applied.
    bool WasCancelled() const { return cancelled; }
    // Whether the wizard product has gone: a run from a window a link opened
    // (the Properties window a question offers) put the system back in new
    // products. Nothing of the system the wizard knew is read after.
    bool IsWizardProductGone() const { return wizardWatch.IsGone(); }

protected:
    // Told as the wizard product is about to go.
    virtual void OnWizardProductGoing() {}
    // Runs the "Connect Laserdisc" dialog for the controller's RF demodulator card.
    virtual int ChooseLaserdiscConnection(const CCardType& card) = 0;

private:
    bool ApplyAllDefaults(int mode, Util::String* text);
    // The laserdisc rules; true when they decided everything.
    bool ApplyLaserdiscDefaults(int mode, Util::String* text, CConnection* rfOutput, CConnection* opticalOutput);
    // The Hovan's audio default for the wizard product's slot.
    bool ApplyHovanAudioDefault(int mode, Util::String* text);
    CConnection* FindTargetInput(const CConnectionType::InputInfo& wanted, std::uint32_t kindMask) const;
    // A row whose card the target lacks but could take: looked at on a copy of
    // the card's catalogue input (probe, describe), or asked for and added.
    bool ApplyOnMissingCard(const DefaultInput& row, int mode, Util::String* text, std::uint32_t kindMask,
                            const CConnectionType::InputInfo& wanted);
    Util::String InputName(const CConnection& input) const;

    CProduct* wizardProduct;
    int sourceSlot;
    CProduct* target;
    CProductWatch wizardWatch;
    bool cancelled = false;
    // While a card's catalogue input is looked at: the card it stands for.
    const CCardType* scratchCard = nullptr;
};
