/*
 * Puts an unfiltered connection list on a property page below a line of explanation. The
 * constructor leaves the list empty; the rows come when data is exchanged towards the controls, so
 * the model is read then and not at construction.
 */
#include "ui/productspage/connections/ConnectionsPage.h"

#include "ui/productspage/connections/ConnectionList.h"
#include "uiframework/core/WindowUtil.h"

#include <QLabel>
#include <QVBoxLayout>

CConnectionsPage::CConnectionsPage(MFCUtil::CPropertySheetBase* sheet, CConnections* connections)
    : CPropertyPageBase(sheet, IDD, "Connections"),
      list(new CConnectionList(connections, CConnectionList::MatchAll(), this))
{
    auto* text = new QLabel(
        QStringLiteral("This page shows the physical connections from this product to others in the system."), this);
    text->setWordWrap(true);
    MFCUtil::SetControlId(list, IDC_LIST);
    list->setAccessibleName(QStringLiteral("Connections"));
    list->setMinimumSize(MFCUtil::DialogUnitsToPixelsX(260), MFCUtil::DialogUnitsToPixelsY(130));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(text);
    layout->addWidget(list, 1);
}

void CConnectionsPage::DoDataExchange(MFCUtil::CDataExchange* exchange)
{
    CPropertyPageBase::DoDataExchange(exchange);
    // The page only displays, so the saving direction has nothing to write back.
    if (!exchange->saveAndValidate)
        list->Fill();
}

#include "moc_ConnectionsPage.cpp"
