#include "model/products/ProductType.h"

#include "catalogues/Catalogues.h"
#include "catalogues/Roles.h"
#include "foundation/ProductID.h"
#include "model/system/Connection.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>
#include <strings.h>

namespace {

bool developerMode = false;

bool IsVisible(const CProductType* row)
{
    return !row->IsHidden() || developerMode;
}

bool IsCodeSeparator(char c)
{
    return c == ' ' || c == '-' || c == '_';
}

// A searched code as the rows are compared with it: "Amp" at its end (and
// nowhere before) stands for "Amplifier". Made once per search, not per row.
std::string SearchedCode(const char* searched)
{
    std::string code = searched;
    const std::size_t amp = code.find("Amp");
    if (code.size() > 3 && amp != std::string::npos && amp + 3 == code.size())
        code += "lifier";
    return code;
}

// A code as the searches compare it: in lower case, without separators. Two
// codes are the same code when their keys are equal.
std::string CodeKey(const char* code)
{
    std::string key;
    for (; *code; ++code)
        if (!IsCodeSeparator(*code))
            key += static_cast<char>(std::tolower(static_cast<unsigned char>(*code)));
    return key;
}

template <class Predicate>
const CProductType* FirstProductRow(Predicate predicate)
{
    for (const CProductType* row : ProductTypes()) {
        if (row->GetFlags() == 0)
            break;
        if (IsVisible(row) && predicate(row))
            return row;
    }
    return nullptr;
}

// The rows a searched code may name, by key, in the order of the search: the
// maker's rows by code, the generic amplifiers, the sources, then the maker's
// rows by short code. Rows of the maker count only while visible (which
// developer mode changes), so they are checked at each search. Made once per
// build of the catalogues: finding a type is one hash of the searched code, not
// a comparison with every row (opening a document finds types thousands of
// times).
class CodeIndex {
public:
    const CProductType* Find(const std::string& searched)
    {
        const std::uint64_t build = CataloguesBuildCount();
        std::lock_guard lock(mutex);
        if (builtFor != build) {
            Build();
            builtFor = build;
        }
        const auto found = rows.find(CodeKey(searched.c_str()));
        if (found == rows.end())
            return nullptr;
        for (const Candidate& candidate : found->second)
            if (!candidate.makers || IsVisible(candidate.row))
                return candidate.row;
        return nullptr;
    }

private:
    struct Candidate {
        const CProductType* row;
        bool makers;
    };

    void Add(const char* code, const CProductType* row, bool makers)
    {
        if (code)
            rows[CodeKey(code)].push_back({row, makers});
    }

    void Build()
    {
        rows.clear();
        const auto makers = ProductTypes();
        const auto end = std::find_if(makers.begin(), makers.end(), [](const CProductType* row) { return row->GetFlags() == 0; });
        for (auto row = makers.begin(); row != end; ++row)
            Add((*row)->GetCode(), *row, true);
        for (const CProductType* row : GenericAmplifierTypes())
            Add(row->GetCode(), row, false);
        for (const CProductType* row : SourceTypes())
            Add(row->GetCode(), row, false);
        for (auto row = makers.begin(); row != end; ++row)
            Add((*row)->GetShortCode(), *row, true);
    }

    std::mutex mutex;
    std::uint64_t builtFor = 0;
    std::unordered_map<std::string, std::vector<Candidate>> rows;
};

const CProductType* FindExisting(const char* searched)
{
    if (!searched)
        return nullptr;
    ProductTypes();  // throws before the catalogues are built
    static CodeIndex index;
    return index.Find(SearchedCode(searched));
}

bool StartsWithNoCase(const char* text, const char* prefix, std::size_t length)
{
    return std::strlen(text) >= length && std::strlen(prefix) >= length && strncasecmp(text, prefix, length) == 0;
}

}  // namespace

CProductType::CProductType(const char* code, const char* shortCode, std::uint32_t flags, std::uint32_t flags2,
                           const CConnectionType* connectors, int count, int sourceSlot, const char* longName,
                           const WinUtil::CFileName& fileName, int commsType)
    : fileName(fileName),
      longName(longName ? longName : ""),
      code(code ? code : ""),
      flags(flags),
      flags2(flags2),
      shortCode(shortCode && *shortCode ? shortCode : this->code),
      sourceSlot(sourceSlot),
      commsType(commsType)
{
    // A row without a short code goes by its code, which may be longer (two
    // controller rows' codes are); a short code given is at most 5 characters.
    Util::Check(this->shortCode == this->code || std::strlen(this->shortCode) <= 5);
    for (int i = 0; i < count; ++i)
        connections.push_back(new CConnection(connectors[i]));
}

CProductType::~CProductType()
{
    connections.DeleteAll();
}

int CProductType::GetBitmapId() const
{
    if (HasFlag(TypeFlags::MakersProduct))
        return 20046;
    if (HasFlag(TypeFlags::Amplifier))
        return 32280;
    if (flags2 & TypeFlags2::FixedConnectors)
        return 32285;
    return 32471;
}

Util::String CProductType::GetName(const CProductType* type)
{
    return type ? type->code : "<NULL>";
}

bool CProductType::Is(const char* searched) const
{
    return Find(searched) == this;
}

bool CProductType::CodesMatch(const char* searched, const char* catalogueText)
{
    return searched && catalogueText && KeyMatches(SearchKey(searched), catalogueText);
}

std::string CProductType::SearchKey(const char* searched)
{
    return CodeKey(SearchedCode(searched).c_str());
}

bool CProductType::KeyMatches(const std::string& key, const char* catalogueText)
{
    std::size_t at = 0;
    for (const char* c = catalogueText; *c; ++c) {
        if (IsCodeSeparator(*c))
            continue;
        if (at == key.size() || key[at] != static_cast<char>(std::tolower(static_cast<unsigned char>(*c))))
            return false;
        ++at;
    }
    return at == key.size();
}

const CProductType* CProductType::Find(const char* searched)
{
    if (const CProductType* row = FindExisting(searched))
        return row;
    // Longer version codes that a product may report map to the rows of the
    // latest Mirta and Sorvek firmware by their first five characters.
    for (const CProductType* version : {ProductRoles::MirtaV6(), ProductRoles::SorvekV3()}) {
        if (!StartsWithNoCase(searched, version->GetCode(), 5))
            continue;
        if (const CProductType* row = FirstProductRow(
                [&](const CProductType* r) { return StartsWithNoCase(r->GetCode(), version->GetCode(), 5); }))
            return row;
    }
    return nullptr;
}

bool CProductType::Exists(const char* searched)
{
    return FindExisting(searched) != nullptr;
}

const CProductType* CProductType::GetDefault()
{
    const CProductType* row = FirstProductRow(
        [](const CProductType* r) { return !r->HasFlag(TypeFlags::MakersProduct | TypeFlags::VideoProcessor) && !(r->GetFlags2() & TypeFlags2::FixedConnectors); });
    Util::Check(row != nullptr);
    return row;
}

void CProductType::SetDeveloperMode(bool on)
{
    developerMode = on;
}

bool CProductType::IsDeveloperMode()
{
    return developerMode;
}

const CProductType* FindProductTypeByIdentity(const Util::ProductID& identity)
{
    const Util::String& model = identity.GetModelName();
    if (!identity.IsIdentified()) {
        for (const char* reserved : ProductRoles::ReservedIdentityTexts())
            if (strcasecmp(model.c_str(), reserved) == 0)
                return nullptr;
    }
    if (strcasecmp(identity.GetProperty("Tuner").c_str(), "DAB") == 0) {
        if (const CProductType* row = CProductType::Find((model + " DAB").c_str()))
            return row;
    }
    return CProductType::Find(model.c_str());
}
