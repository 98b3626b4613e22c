/*
 * Finds the slave patch box and, when none of its connectors is linked, asks whether to delete it.
 */
#include "ui/productspage/SlavePatchBoxOffer.h"

#include "catalogues/Roles.h"
#include "model/products/ModelPrompt.h"
#include "model/products/Product.h"
#include "model/system/Connection.h"

void OfferToRemoveUnusedSlavePatchBox()
{
    CProduct* box = FindProductByType(ProductRoles::SlavePatchBox());
    // No box, or one still in use, ends the matter without a question.
    if (!box || box->GetConnections().CountConnected(-1) != 0)
        return;
    // Any answer but Yes keeps the box. After Destroy the pointer must not be used.
    if (GetModelPrompt().AskRemembered("The slave patch box is not required with two or fewer DSP loudspeakers, but "
                                       "it will be needed if they are inserted again.\nRemove the slave patch box?",
                                       "Remove Slave Patch Box", WinUtil::MB_YESNO | WinUtil::MB_ICONQUESTION,
                                       0) == WinUtil::IDYES)
        CProduct::Destroy(box);
}
