/*
 * Fills the shared product and loudspeaker tables with a large system for the benchmarks.
 * BuildFullSystemProducts makes the controller with its cards, two amplifiers and as many sources
 * as the scale asks for, and ends the process with status 2 when the controller or the sources
 * can't be made. PlaceAllSpeakers then occupies the loudspeaker positions, while LinkAllOutputs
 * joins free outputs to free inputs among the products that exist when it is called.
 */
#include "support/FullSystem.h"

#include "catalogues/Catalogues.h"
#include "catalogues/Roles.h"
#include "model/products/Product.h"
#include "model/products/ProductClass.h"
#include "model/products/SystemState.h"
#include "model/system/CardInsertable.h"
#include "model/system/Connection.h"
#include "model/system/Speaker.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// A controller with numbered card slots, its cards placed bottom up.
class CardController : public CProduct, public CCardInsertable {
public:
    explicit CardController(const CProductType* type)
        : CProduct(type, ImageSizeOf(ClassifyProductType(type))), CCardInsertable(this)
    {
    }
    // Left empty so that the cards fitted are those BuildFullSystemProducts adds itself.
    void AddStandardCards() override {}
    const CCardType* const* GetAllowedCardTypes() const override { return TavinCardTypes(); }
    bool AllocateSlots(SlotMap& map) override
    {
        // Cards still in `rest` after the placing found no slot, so the answer is true only when
        // none is left over. The slot range includes both ends.
        Set rest = GetCardsByFlags(-1, 0);
        PlaceCardsUp(map, rest, 0, kSlotCount - 1);
        return rest.empty();
    }
};

}  // namespace

void BuildFullSystemProducts(const char* program, int scale)
{
    // Set before the controller is created, so that it can come out as a CardController.
    SetProductMaker(ProductClass::Tavin, [](const CProductType* type) { return new CardController(type); });
    CProduct* controller = CProduct::Create(ProductRoles::TavinV4(), false, false);
    // One check covers both a controller that wasn't made and one without a card container.
    auto* cards = controller ? controller->GetCardContainer() : nullptr;
    if (!cards) {
        std::fprintf(stderr, "%s: the controller could not be made\n", program);
        std::exit(2);
    }
    int fitted = 0;
    fitted += cards->AddCard(CardRoles::SixDigitalOut(), 0);
    // A card that doesn't fit isn't fatal: it shows only as a lower count in the line printed
    // below. If each of the five calls answers 1, the count is 5.
    for (int jumper : {0, 1, 6})
        fitted += cards->AddCard(CardRoles::Jumper16(), jumper);
    fitted += cards->AddCard(CardRoles::SlavePatch(), 0);
    std::printf("controller: %d output and slave patch cards fitted, %d connectors\n", fitted,
                controller->GetConnections().GetCount());
    // subspan requires the list to hold at least two amplifier types.
    for (const CProductType* amplifier : GenericAmplifierTypes().subspan(0, 2))
        CProduct::Create(amplifier, false, false);
    // The total includes the controller and amplifiers: at scale 1, 1 + 2 + 27 sources make 30. A
    // scale below 1 counts as 1.
    const std::size_t products = 30 * static_cast<std::size_t>(std::max(1, scale));
    // Goes through the source types again and again until the total is reached, stopping mid-list
    // if need be. `made` holds the count before the pass; a pass that adds nothing would repeat
    // forever, hence the exit below. As it begins at 0, products already in the table let the
    // first pass count as progress, and the second one finds the standstill.
    for (std::size_t made = 0; SystemProducts().size() < products; made = SystemProducts().size()) {
        for (const CProductType* source : SourceTypes()) {
            if (SystemProducts().size() >= products)
                break;
            CProduct::Create(source, false, false);
        }
        if (SystemProducts().size() == made) {
            std::fprintf(stderr, "%s: no source could be made\n", program);
            std::exit(2);
        }
    }
}

void PlaceAllSpeakers()
{
    using namespace SpeakerRoles;
    // Each position receives a loudspeaker first and then a subwoofer, so ten positions would take
    // 20 places.
    for (int position = 0; position < kSpeakerPositionCount; ++position) {
        const bool height = position == CSpeakerType::LeftHeight || position == CSpeakerType::RightHeight;
        CSpeaker::CreateAt(height ? GenericActive() : position == 0 ? DefaultDigitalCentre() : DefaultDigitalLoudspeaker(),
                           position);
        // Positions 0, 2 and 6 get a digital subwoofer and the rest a generic one, which mixes
        // both kinds in one system.
        const bool digitalSub = position == 0 || position == 2 || position == 6;
        CSpeaker::CreateAt(digitalSub ? DefaultDigitalSubwoofer() : GenericSubwoofer(), position);
    }
}

// Gives each free output the first compatible free input of another product, and returns how many
// links were really made. An output that finds no partner is passed over.
int LinkAllOutputs()
{
    // The free inputs of every product in the products' order, as the search
    // meets them; an input once linked leaves the list, so that a system many
    // times over does not walk every connector again for each output.
    struct Input {
        CProduct* owner;
        CConnection* connector;
    };
    std::vector<Input> free;
    for (CProduct* product : SystemProducts())
        for (CConnection* input : product->GetConnections())
            if (input->IsInput() && !input->IsOutput() && !input->IsConnected())
                free.push_back({product, input});
    int links = 0;
    for (CProduct* product : SystemProducts())
        for (CConnection* output : product->GetConnections()) {
            if (!output->IsOutput() || output->IsComms() || output->IsConnected())
                continue;
            for (auto input = free.begin(); input != free.end();) {
                // An input just linked stays in the list until a later output's walk meets it
                // here. With two inputs that suit both outputs, the first output takes input 1;
                // the second erases input 1 and takes input 2.
                if (input->connector->IsConnected()) {
                    input = free.erase(input);
                    continue;
                }
                if (input->owner != product && output->IsCompatibleWith(input->connector)) {
                    output->Connect(input->connector, false);
                    // Connect's success is read from the connector afterwards; if the link didn't
                    // come about, the walk goes on to the next input.
                    if (output->IsConnectedTo(input->connector)) {
                        ++links;
                        break;
                    }
                }
                ++input;
            }
        }
    return links;
}
