/*
 * Installs two callbacks in the shared ProductWindowDialogs object, through which speaker dialogs
 * are then opened.
 */
#include "ui/editors/SpeakerDialogs.h"

#include "model/system/Speaker.h"
#include "ui/editors/SpeakerConnectorDialog.h"
#include "ui/editors/SpeakerPropertiesSheet.h"
#include "ui/productspage/ProductWindowDialogs.h"
#include "uiframework/core/StandardIds.h"

void RegisterSpeakerDialogs()
{
    ProductWindowDialogs& dialogs = GetProductWindowDialogs();
    dialogs.speakerConnector = [](QWidget* parent, CProduct& speaker) {
        CSpeakerConnectorDialog(speaker, parent).DoModal();
    };
    dialogs.speakerProperties = [](QWidget* parent, CProduct& product) {
        auto* speaker = dynamic_cast<CSpeaker*>(&product);
        // A product that is not a CSpeaker opens nothing and gives false, the same answer as a
        // cancelled sheet.
        if (!speaker)
            return false;
        CSpeakerPropertiesSheet sheet(*speaker, parent);
        return sheet.DoModal() == MFCUtil::IDOK;
    };
}
