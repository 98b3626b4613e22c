/*
 * Fills the slots of the shared ProductWindowDialogs object with functions that open the
 * connection dialogs, so code that uses the slots needs none of the dialog classes. Four slots run
 * a modal dialog held as a temporary, which is gone when the call returns; the fifth hands back a
 * legend window that lives on.
 */
#include "ui/productspage/connections/ConnectionDialogs.h"

#include "model/system/ConnectionType.h"
#include "ui/productspage/ProductWindowDialogs.h"
#include "ui/productspage/connections/ConnectionPropertiesDialog.h"
#include "ui/productspage/connections/ConnectorDialog.h"
#include "ui/productspage/connections/ConnectorRenameDialog.h"
#include "ui/productspage/connections/LegendDialog.h"

void RegisterConnectionDialogs()
{
    ProductWindowDialogs& dialogs = GetProductWindowDialogs();
    dialogs.connectionProperties = [](QWidget* parent, CConnection& connection) {
        CConnectionPropertiesDialog(&connection, nullptr, parent).DoModal();
    };
    // The slot takes the connection before the directions, the constructor after them.
    dialogs.connector = [](QWidget* parent, CProduct& product, CConnection* connection, std::uint64_t directions) {
        CConnectorDialog(&product, directions, connection, parent).DoModal();
    };
    dialogs.renameConnector = [](QWidget* parent, CConnection& connection) {
        CConnectorRenameDialog(&connection, parent).DoModal();
    };
    // The second end makes the dialog describe a line instead of one connector.
    dialogs.lineProperties = [](QWidget* parent, CConnection& first, CConnection& second) {
        CConnectionPropertiesDialog(&first, &second, parent).DoModal();
    };
    // The legend stays until its page goes; the page shows and hides it.
    dialogs.makeLegend = [](QWidget* parent) -> QWidget* {
        auto* legend = new CLegendDialog(parent);
        legend->CreateModeless<CLegendDialog>(nullptr);
        return legend;
    };
}
