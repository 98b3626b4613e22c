/*
 * Combines a simulated product and its boot loader into one controller that also answers the test
 * mode and card list commands. Tests set the card lines directly or derive them from a product in
 * a document, and the "%C" handler builds its answer from whatever list is current when the
 * command arrives.
 */
#include "ControllerOnLine.h"

#include "foundation/String.h"
#include "model/products/Product.h"
#include "model/system/Card.h"
#include "model/system/CardContainer.h"

#include <utility>

namespace TestSupport {

ControllerOnLine::ControllerOnLine(const std::string& identity)
    : ControllerOnLine(identity, BootLoader::ForModel(identity))
{
}

ControllerOnLine::ControllerOnLine(const std::string& identity, BootLoader::Options options)
    : simulated(identity + "\rS/N 10001"), loader(simulated, std::move(options))
{
    simulated.SetHandler("%%", [](const std::string&) { return std::string("TEST MODE"); });
    simulated.SetHandler("%C", [this](const std::string&) {
        std::string list;
        for (const std::string& code : cards)
            list += code + "\r\n";
        return list;
    });
}

ControllerOnLine::~ControllerOnLine()
{
    // Both handlers are removed before the members go. The card list is declared last and so
    // destroyed first, while the "%C" handler still refers to it through this object.
    simulated.SetHandler("%%", {});
    simulated.SetHandler("%C", {});
}

void ControllerOnLine::SetCards(std::vector<std::string> codes)
{
    // The list is replaced under the simulated product's lock, because the "%C" handler reads it.
    auto lock = simulated.Lock();
    cards = std::move(codes);
}

void ControllerOnLine::SetCardsOf(const CProduct& product)
{
    std::vector<std::string> lines;
    // A product without a card container leaves the lines empty, which clears any earlier list.
    if (const CCardContainer* container = product.GetCardContainer())
        for (const CCardContainer::CardInfo& info : container->GetCards())
            lines.push_back(Util::String::Format("%s  %d", CCard::GetCodeOf(info.card).c_str(),
                                                 info.card->GetInstance() + 1));
    SetCards(std::move(lines));
}

void ControllerOnLine::TakeUpSettings()
{
    constexpr int settingsArea = 0x0003, cardArea = 0x0007;
    std::vector<unsigned char> settings = loader.Memory(settingsArea);
    // Cuts longer settings to 32 bytes and fills shorter ones up with zeros.
    settings.resize(32);
    loader.SetMemory(cardArea, std::move(settings));
}

}  // namespace TestSupport
