#pragma once

// A catalogue row: one model of the maker's products, a generic amplifier, a
// kind of source or a loudspeaker model. It names the model, says what kind of
// product it is through two flag words, owns the connector templates every
// product of the model starts with and names the model's definition file.
// Rows are built once by BuildCatalogues and never change.

#include "foundation/FileName.h"
#include "model/products/DropObject.h"
#include "model/products/TypeFlags.h"
#include "model/system/ConnectionType.h"
#include "model/system/Connections.h"

#include <atomic>
#include <cstdint>
#include <string>

class CConnectionType;
namespace Util {
class ProductID;
}

class CProductType : public CDropObject {
public:
    // Texts are static and not copied; a null or empty short code makes the
    // code the short code. One connector is made per descriptor, in order.
    CProductType(const char* code, const char* shortCode, std::uint32_t flags, std::uint32_t flags2,
                 const CConnectionType* connectors, int count, int sourceSlot, const char* longName,
                 const WinUtil::CFileName& fileName, int commsType);
    CProductType(const CProductType&) = delete;
    CProductType& operator=(const CProductType&) = delete;
    ~CProductType() override;

    // Palette bitmap resource id.
    virtual int GetBitmapId() const;

    // The code; "<NULL>" for no type.
    static Util::String GetName(const CProductType* type);
    const char* GetCode() const { return code; }
    const char* GetShortCode() const { return shortCode; }
    Util::String GetLongName() const { return longName; }
    WinUtil::CFileName GetFileName() const { return fileName; }
    std::uint32_t GetFlags() const { return flags; }
    std::uint32_t GetFlags2() const { return flags2; }
    int GetSourceSlot() const { return sourceSlot; }
    int GetCommsType() const { return commsType; }
    const CConnections& GetConnections() const { return connections; }

    bool HasFlag(std::uint32_t mask) const { return (flags & mask) != 0; }
    bool IsAmplifier() const { return HasFlag(TypeFlags::Amplifier); }
    bool HasFlag80000() const { return HasFlag(TypeFlags::VideoProcessor); }
    bool IsHidden() const { return HasFlag(TypeFlags::Hidden); }
    bool HasSingleCommsPort() const { return (flags2 & TypeFlags2::SingleCommsPort) != 0; }
    bool HasNoCommsPort() const { return (flags2 & TypeFlags2::NoCommsPort) != 0; }
    // This row is the row that Find returns for the code.
    bool Is(const char* searched) const;

    // Whether a searched code names a catalogue text: letter case, blanks,
    // hyphens and underscores aside; a searched code ending in "Amp" stands
    // for one ending in "Amplifier".
    static bool CodesMatch(const char* searched, const char* catalogueText);
    // CodesMatch in two steps, for comparing one searched code with many
    // catalogue texts: the searched code's key, made once, then each text.
    static std::string SearchKey(const char* searched);
    static bool KeyMatches(const std::string& key, const char* catalogueText);

    // The row for a code: a visible product row by code, a generic amplifier,
    // a source type, a visible product row by short code, then the Mirta and
    // Sorvek version codes by their first five characters; null when none.
    static const CProductType* Find(const char* searched);
    // Whether Find finds the code without the version-code step.
    static bool Exists(const char* searched);
    // The catch-all type of a source of another make.
    static const CProductType* GetDefault();

    // The system source a new product of this type takes: its own slot when
    // free, else the next free one cyclically; 12 when none.
    int GetFreeSourceIndex() const;
    // The input a source of this type feeds for a kind of connection.
    CConnectionType::InputInfo GetDefaultInputInfo(std::uint32_t kindMask) const;
    // How many factory types a product of the model keeps, and the number of
    // the first.
    int GetFamily() const;
    int GetFirstUserTypeNumber() const;

    // Model predicates: whether the code begins like the rows of a model.
    bool IsTavin() const;
    bool IsKalvo() const;
    bool IsMirta() const;
    bool IsMirtaV5() const;
    bool IsMirtaV6() const;
    bool IsVexa() const;
    bool IsSorvek() const;
    bool IsSorvekV3() const;
    bool IsSorvekV2() const;
    bool IsTavinV6() const;
    bool IsTavinV8() const;
    bool IsKemro() const;
    bool IsJultz() const;
    bool IsCindro() const;
    bool IsIstrel() const;
    bool IsDravik() const;
    bool IsLurvoModel1() const;
    bool IsLurvoModel2() const;
    bool IsLurvoModel3() const;
    bool IsHovanModel2() const;
    bool IsHovanModel3() const;
    bool IsHovanFamily() const;
    bool IsFalvoFamily() const;
    bool IsFalvoVariant() const;
    bool IsGreltFamily() const;
    bool IsMavetModel2() const;
    bool IsNovraSeries() const;
    bool IsSlavePatchBox() const;
    bool HasTessaroLink() const;
    bool HasTuner() const { return HasFlag(TypeFlags::AmFmTuner | TypeFlags::DabTuner); }

    // Hidden rows take part in lookups only in developer mode.
    static void SetDeveloperMode(bool on);
    static bool IsDeveloperMode();

    // What the factory's classification found for the row, with what it
    // depends on (0: nothing yet); kept by ClassifyProductType.
    std::uint64_t GetClassMemo() const { return classMemo.load(std::memory_order_relaxed); }
    void SetClassMemo(std::uint64_t memo) const { classMemo.store(memo, std::memory_order_relaxed); }

private:
    CConnections connections;
    WinUtil::CFileName fileName;
    const char* longName;
    const char* code;
    std::uint32_t flags;
    std::uint32_t flags2;
    const char* shortCode;
    int sourceSlot;
    int commsType;
    mutable std::atomic<std::uint64_t> classMemo{0};
};

// The type of an identified, connected product; null when none fits.
const CProductType* FindProductTypeByIdentity(const Util::ProductID& identity);
