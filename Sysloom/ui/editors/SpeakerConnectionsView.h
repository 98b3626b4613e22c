#pragma once

// The "Speaker connections" page: a printable wiring guide with one row per
// cable that ends at a loudspeaker, where it comes from, the loudspeaker input
// it goes to and the kind of lead. A pair of links between the same two
// products (a signal and its comms companion) is one cable.

#include "ui/productspage/connections/ProductConnectionList.h"

class CSpeakerConnectionsView : public CProductConnectionList {
    Q_OBJECT
public:
    enum Column { FROM, TO, LEAD };

    // controller: the system's first product.
    CSpeakerConnectionsView(CProduct* controller, QWidget* parent);

    void OnCreate() override;
    void Refresh() override;
    Util::String GetCellText(int row, int column) override;

    Util::String GetInfoText() const override;
    Util::String GetTitle() const override;
    bool IsAvailable() const override;
    bool CanPrint() override;
    // The page's rules for the controller, built or not.
    static Util::String Title();
    static Util::String InfoText();
    static bool IsAvailableFor(const CProduct* controller);

private:
    // Some audio connector of the controller is linked.
    static bool HasCables(const CProduct* controller);
};

// "Type name [code]" of a placed loudspeaker.
Util::String SpeakerListName(const CProduct& speaker);
