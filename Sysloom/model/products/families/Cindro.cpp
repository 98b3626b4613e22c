/*
 * Moves the switcher's settings as a row of digits in which the position alone tells the setting.
 * SettingItems fixes the order for both directions: Fetch accepts an answer only as a whole, and
 * PrepareStore builds the command on the user-interface thread and returns the work that sends it.
 */
#include "model/products/families/Cindro.h"

#include "catalogues/Roles.h"
#include "foundation/Exception.h"
#include "model/items/Item.h"
#include "model/products/UiThread.h"
#include "model/products/ProductLink.h"

namespace {

constexpr int kCindroTimeoutMs = 500;
constexpr std::size_t kCindroAnswerLength = 13;

}  // namespace

CCindro::CCindro() : CProduct(ProductRoles::Cindro(), 13) {}

std::vector<CItem*> CCindro::SettingItems() const
{
    std::vector<CItem*> items;
    // A missing item keeps its place as null; leaving it out would shift all later digits to the
    // wrong setting.
    for (int key = 0; key < kSourceKeyCount; ++key) {
        CItem* folder = GetSourceFolder(key);
        items.push_back(folder ? folder->Find("Input") : nullptr);
    }
    CItem* first = GetItem();
    items.push_back(first ? first->Find("Power-up input") : nullptr);
    return items;
}

void CCindro::Fetch(int /*share*/)
{
    std::vector<std::pair<CItem*, int>> values;
    try {
        const Util::String answer = GetSerialLine().Command("%G\r", kCindroTimeoutMs);
        if (answer.size() != kCindroAnswerLength)
            throw Util::Exception("The answer has the wrong length.");
        const std::vector<CItem*> items = SettingItems();
        for (std::size_t i = 0; i < kCindroAnswerLength; ++i) {
            const char digit = answer[i];
            // One digit outside 1 to 4 rejects the whole answer, even where no item would take it.
            if (digit < '1' || digit > '4')
                throw Util::Exception("The answer holds an input that does not exist.");
            if (items[i])
                values.emplace_back(items[i], digit - '0');
        }
    } catch (const Util::CancelException&) {
        throw;
    } catch (const Util::Exception&) {
        throw Util::Exception("Failed to fetch Pavor Cindro data");
    }
    SetFetchedValues(std::move(values));
}

CProduct::StoreWrites CCindro::PrepareStore(int /*share*/)
{
    Util::String command = "%T";
    GetUiThread().RunOnUiThread([&] {
        // A missing item sends 0, which keeps the following digits in position.
        for (CItem* item : SettingItems())
            command += Util::String::Format("%d", item ? item->GetValue() : 0);
    });
    command += "\r";
    return [command] { GetSerialLine().Command(command, kCindroTimeoutMs); };
}
