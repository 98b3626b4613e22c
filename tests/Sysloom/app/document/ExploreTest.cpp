/*
 * Prints the flags and connections of a controller and a CDP10, then the first 1000 bytes of the
 * saved document; the test body itself asserts only that the controller was created.
 */
#include "DocumentFixture.h"

#include "catalogues/Roles.h"
#include "model/system/Connection.h"

#include <iostream>

TEST_F(DocumentTest, Explore)
{
    CProduct* controller = CProduct::Create(ProductRoles::TavinV4(), false, true);
    ASSERT_NE(controller, nullptr);
    CProduct* cd = MakeOfCode("CDP10");
    // std::hex stays set on the stream, so integers printed from here on are hexadecimal.
    std::cout << SystemProducts().size() << " " << cd->IsSubUnit() << " " << cd->IsSpeaker() << std::hex << cd->GetProductType()->GetFlags() << std::endl;
    for (auto* c : cd->GetConnections()) std::cout << c->GetName() << " " << c->GetKind() << " " << c->GetType().GetFlags() << std::endl;
    for (auto* c : controller->GetConnections()) std::cout << "ctl " << c->GetName() << " " << c->GetKind() << " " << c->GetType().GetFlags() << std::endl;
    docShell.places[controller] = {0.105, 0.5};
    const auto path = Save("a.ovl");
    std::cout << ReadBytes(path).substr(0, 1000) << std::endl;
}
