// The two dialogs in which the user picks a product's type before a fetch or a
// store, over a product that keeps five user types.

#include "Gallery.h"

#include "ui/operations/ChooseFetchTypeDialog.h"
#include "ui/operations/ChooseStoreTypeDialog.h"
#include "model/products/ProductLink.h"
#include "model/products/Typeable.h"
#include "uiframework/core/StandardIds.h"

#include <cstring>

namespace Gallery {

namespace {

// Answers the type directory reads of a product with the five types.
class DirectoryLink : public CClosedProductLink {
public:
    DirectoryLink()
    {
        CTypeable layout(nullptr);
        const char* names[] = {"Film night", "Music", "Party", "Late news", "Guests"};
        for (int index = 0; index < 5; ++index)
            layout.SetTypeName(index, names[index]);
        std::memcpy(directory, layout.GetDirectory().data(), sizeof directory);
        directory[8] = 5;
    }
    int Read(int area, int offset, void* data, int count, TransferProgress*) override
    {
        std::memset(data, 0, static_cast<std::size_t>(count));
        if (area == 0 && offset == CTypeable::GetDirectoryAddress())
            std::memcpy(data, directory, std::min<std::size_t>(sizeof directory, static_cast<std::size_t>(count)));
        return count;
    }
    bool IsSimulating() const override { return true; }

private:
    unsigned char directory[CTypeable::directorySize];
};

}  // namespace

void ShowTypeChoiceDialogs(Pictures& pictures)
{
    DirectoryLink link;
    SetProductLink(&link);
    CTypeable types(nullptr);
    types.ReadTypeDirectory(nullptr, nullptr);
    SetProductLink(nullptr);
    {
        CChooseFetchTypeDialog fetch(&types, 8, nullptr);
        Pictures::WhileModal([&] { return fetch.DoModal(); },
                             [&](QWidget& shown) { pictures.Save(shown, "choose-fetch-type"); }, MFCUtil::IDCANCEL);
    }
    {
        CChooseStoreTypeDialog store(&types, nullptr);
        Pictures::WhileModal([&] { return store.DoModal(); },
                             [&](QWidget& shown) { pictures.Save(shown, "choose-store-type"); }, MFCUtil::IDCANCEL);
    }
}

}  // namespace Gallery
