#pragma once

// The "Connections" page of the product, card and loudspeaker property
// sheets: every connector of the product or card, refilled whenever the page
// is shown.

#include "uiframework/dialogs/PropertySheet.h"

class CConnectionList;
class CConnections;

class CConnectionsPage : public MFCUtil::CPropertyPageBase {
    Q_OBJECT
public:
    enum : int { IDD = 522, IDC_LIST = 2146 };

    CConnectionsPage(MFCUtil::CPropertySheetBase* sheet, CConnections* connections);

    void DoDataExchange(MFCUtil::CDataExchange* exchange) override;

    CConnectionList* GetList() const { return list; }

private:
    CConnectionList* list;
};
