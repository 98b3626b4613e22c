#pragma once

// Fetch: reads a connected product into the document — which product it is,
// the user type the user picks, the system document a controller keeps, its
// settings and its cards.
//
// Nothing of the document is lost to a failed fetch: before the first step
// that takes products or cards out of the system, the dialog keeps a copy of
// the system written by the document, and a run that then ends with an error
// or a cancel puts it back.

#include "ui/operations/FetchStoreDialog.h"

#include <memory>
#include <optional>
#include <vector>

class CProductType;
class CTypeable;

class CFetchDialog : public CFetchStoreDialog {
    Q_OBJECT
public:
    // An empty port: the application's, or for a fetch that looks for the
    // product with no port known, the one the serial-port chooser gives.
    CFetchDialog(CProduct* product, QWidget* parent, const Util::String& portName);
    ~CFetchDialog() override;

    bool Start(int phase) override;
    void OnFinished() override;

    bool IsFirstProductFetch() const { return firstProduct; }
    const CProductType* GetIdentifiedType() const { return identifiedType; }

protected:
    bool OnInitDialog() override;

    // The fetch's identification: the connected product's catalogue type and,
    // when it keeps user types, its type directory.
    void IdentifyProduct() override;
    void UiPhase1() override { PrepareProduct(); }
    void WorkerPhase2() override { ReadStoredFile(); }
    void UiPhase2() override { FocusStep(); }
    void WorkerPhase3() override { ReadSettings(); }
    void UiPhase3() override { ApplyFetched(); }

    virtual void PrepareProduct();
    virtual void ReadStoredFile();
    virtual void FocusStep();
    virtual void ReadSettings();
    virtual void ApplyFetched();

private:
    // Before the first step that removes anything from the system.
    void KeepSystem();
    // After a failed run: the system as it was before the run.
    void PutSystemBack();
    // The type directories the program knows the system's products to hold,
    // with the types they have in use, which no document keeps: kept with
    // the system, and given back to the products put back.
    void KeepKnownDirectories();
    void GiveBackKnownDirectories();
    // After a failed run: the product fetched from takes the types the run
    // read from it, which the product still holds.
    void TakeTypesRead();
    void DeleteTemporaryFiles();

    bool firstProduct;
    bool storedDocumentWanted;
    bool useStoredDocument = false;
    Util::String storedDocument;  // the temporary file, empty when none
    const CProductType* identifiedType = nullptr;
    bool typesRead = false;  // the run read the product's type directory
    // The system kept before the run removed anything from it.
    Util::String snapshot;
    std::optional<std::size_t> productIndex;  // the product's place in the kept system
    struct KnownDirectory {
        std::size_t index;  // the product's place in the kept system
        const CProductType* type;
        std::unique_ptr<CTypeable> copy;
        int typeInUse;
    };
    std::vector<KnownDirectory> knownDirectories;
    CProduct* createdProduct = nullptr;
};
