/*
 * Guards and serves the shared array of system sources. Key numbers are range-checked before they
 * index the array, and the setter cuts a legend once, stores it, then pushes the stored text to
 * the products, so the array and the product items agree. Lookups by folder, legend changes and
 * the item counts all walk the products through ForEachSystemProduct, which leaves loudspeakers
 * out.
 */
#include "model/products/SourceTable.h"

#include "foundation/Stream.h"
#include "model/items/Item.h"
#include "model/products/ModelPrompt.h"

bool CheckSourceKey(int key, bool allowNone, const char* operation)
{
    if (key >= 0 && (key < kSourceKeyCount || (allowNone && key == kNoSourceKey)))
        return true;
    Util::Stream& trace = Util::GetTraceStream();
    trace.Print(Util::String::Format("%s: source key %d refused", operation, key).c_str());
    trace.EndLine();
    return false;
}

bool GetPexilKeyUsed(int key)
{
    // Same answer as IsSourceInUse, but a key out of range, such as 12, gives false without a
    // trace line.
    return key >= 0 && key < kSourceKeyCount && SystemSources()[key].used;
}

Util::String GetPexilKeyLegend(int key)
{
    return CheckSourceKey(key, false, "GetPexilKeyLegend") ? SystemSources()[key].legend.Left(static_cast<int>(kLegendLength))
                                                           : Util::String();
}

bool IsSourceInUse(int key)
{
    return CheckSourceKey(key, false, "IsSourceInUse") && SystemSources()[key].used;
}

bool IsSourceKeyFolder(const CItem* item)
{
    return SourceKeyOfFolder(item) != kNoSourceKey;
}

int SourceKeyOfFolder(const CItem* item)
{
    int found = kNoSourceKey;
    if (item && item->IsFolder())
        ForEachSystemProduct([&](const CProduct& product) {
            // The walk over products can't be broken off, so the test on found ends this loop at
            // once for the products after a match.
            for (int key = 0; key < kSourceKeyCount && found == kNoSourceKey; ++key)
                if (product.GetSourceFolder(key) == item)
                    found = key;
        });
    return found;
}

int GetSourceIndex(const CProduct* product)
{
    return product ? product->GetSourceIndex() : kNoSourceKey;
}

bool IsSourceNameUnique(int key, const Util::String& name)
{
    const auto& sources = SystemSources();
    bool clash = false;
    for (int other = 0; other < kSourceKeyCount; ++other)
        if (other != key && sources[other].legend == name)
            clash = true;
    if (!clash)
        return true;
    // A mask with the bit of the No answer: IDNO is 7, so 1 << 7 = 128.
    constexpr unsigned kNeverRememberNo = 1u << WinUtil::IDNO;
    return GetModelPrompt().AskRemembered(
               Util::String::Format("\"%s\" is already in use.\nAre you sure you wish to use this name?", name.c_str()),
               "Name not Unique", WinUtil::MB_YESNO | WinUtil::MB_ICONEXCLAMATION | WinUtil::MB_DEFBUTTON2,
               kNeverRememberNo) == WinUtil::IDYES;
}

void SetPexilKeyLegend(int key, const Util::String& legend)
{
    if (!CheckSourceKey(key, false, "SetPexilKeyLegend"))
        return;
    SystemSource& source = SystemSources()[key];
    // Cut before it is handed on: "Satellite" becomes "Satel" here and in every item below.
    source.legend = Util::String(legend.substr(0, kLegendLength));
    ForEachSystemProduct([&](CProduct& product) {
        if (product.HasSoftKeys())
            product.SetSoftKeyLabel(key, source.legend);
        CItem* folder = product.GetSourceFolder(key);
        if (CItem* item = folder ? folder->Find("Legend") : nullptr)
            item->SetText(source.legend);
    });
    // A phantom source has no product, hence no window to refresh.
    if (source.used && source.product)
        source.product->RefreshWindow();
}

void CountControllerItemValues(const CProduct* leftOut, int& ones, int& twos)
{
    ones = 0;
    twos = 0;
    ForEachSystemProduct([&](CProduct& product) {
        if (&product == leftOut)
            return;
        if (CItem* item = product.GetItem("Controller")) {
            // Each comparison adds 0 or 1; values other than 1 and 2 count in neither total.
            const int value = item->GetValue();
            ones += value == 1;
            twos += value == 2;
        }
    });
}
