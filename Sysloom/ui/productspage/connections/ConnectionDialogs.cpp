#include "ui/productspage/connections/ConnectionDialogs.h"

#include "model/system/ConnectionType.h"
#include "ui/productspage/ProductWindowDialogs.h"
#include "ui/productspage/connections/ConnectionPropertiesDialog.h"
#include "ui/productspage/connections/ConnectorDialog.h"
#include "ui/productspage/connections/ConnectorRenameDialog.h"

void RegisterConnectionDialogs()
{
    ProductWindowDialogs& dialogs = GetProductWindowDialogs();
    dialogs.connectionProperties = [](QWidget* parent, CConnection& connection) {
        CConnectionPropertiesDialog(&connection, nullptr, parent).DoModal();
    };
    dialogs.connector = [](QWidget* parent, CProduct& product, CConnection* connection, std::uint64_t directions) {
        CConnectorDialog(&product, directions, connection, parent).DoModal();
    };
    dialogs.renameConnector = [](QWidget* parent, CConnection& connection) {
        CConnectorRenameDialog(&connection, parent).DoModal();
    };
    // A loudspeaker takes inputs only.
    dialogs.speakerConnector = [](QWidget* parent, CProduct& speaker) {
        CConnectorDialog(&speaker, ConnectorFlag::Input, nullptr, parent).DoModal();
    };
}
