// The default-connection tables as the maker lists them: one text per table,
// a cell per system-source slot ("CD" to "Game"), "-" for none, a number alone
// for an input of the product itself, letters and a number for an input on a
// card. Each table says which card its letters stand for.

#include "ui/productspage/wizard/DefaultConnectionTables.h"

#include "catalogues/Catalogues.h"
#include "catalogues/Roles.h"
#include "foundation/Exception.h"
#include "model/products/ProductType.h"

#include <cctype>
#include <functional>
#include <map>
#include <sstream>
#include <string>

namespace {

using Letters = std::map<std::string, const CCardType* (*)()>;
using RowTest = std::function<bool(const CProductType&)>;

// One table as written. Parse splits cells and looks the letters up in letters, while
// DefaultTableProducts filters the catalogue with rows. The letter map may stay empty when each
// cell is "-" or a bare number, as in the Falvo, Grelt and Lurvo tables.
struct TableSpec {
    DefaultTableId id;
    const char* cells;
    // Holds functions, not card pointers: a card role is asked for only when Parse meets its
    // letters, so building the static tables calls none of them.
    Letters letters;
    RowTest rows;
};

// The V6 and V8 generations are ruled out by name because each has tables of its own; a type must
// not match both those and the plain ones.
bool IsPlainTavin(const CProductType& type)
{
    return type.IsTavin() && !type.IsTavinV6() && !type.IsTavinV8();
}

// The V3 has no test of its own here and is told apart by the code of its catalogue role.
bool IsPlainMirta(const CProductType& type)
{
    return type.IsMirta() && !type.Is(ProductRoles::MirtaV3()->GetCode()) && !type.IsMirtaV5() && !type.IsMirtaV6();
}

bool IsPlainSorvek(const CProductType& type)
{
    return type.IsSorvek() && !type.IsSorvekV2() && !type.IsSorvekV3();
}

// Shared by six tables, so one early Hovan row belongs to all of them: three for audio and one
// each for composite, S-Video and component.
bool IsHovanBeforeModel3(const CProductType& type)
{
    return type.IsHovanFamily() && !type.IsHovanModel3();
}

// The Tavin's multichannel digital input card is the host card its input cards
// need: the nine-connector card in the older Tavin, the ten-connector card in
// the firmware-6 and -8 generations, whose lists offer it only with the input
// cards that need it. Their multichannel analogue input card is the one that
// groups its inputs.
const Letters kTavinCards = {{"MD", CardRoles::MultiDigital40}, {"UA", CardRoles::Analogue4}};
const Letters kTavinV6Cards = {{"MD", CardRoles::Digital42}, {"MA", CardRoles::Analogue96Tavin}};
// DI is needed for a single cell: slot 10, counted from 0, is DI4 here where the V6 list has MA1.
const Letters kTavinV8Cards = {
    {"MD", CardRoles::Digital42}, {"MA", CardRoles::Analogue96Tavin}, {"DI", CardRoles::Digital51}};
// MD, UA and T serve the audio tables, CS the composite and S-Video tables, CV the component
// table. CS0 stands in both CS tables; which connector is meant follows from the kind mask the
// caller applies with the table.
const Letters kHovanCards = {{"MD", CardRoles::Mdi1},
                             {"UA", CardRoles::HovanAnalogueIn},
                             {"T", CardRoles::Tuner1},
                             {"CS", CardRoles::SwitchCompositeS},
                             {"CV", CardRoles::SwitchComponent}};
// TD: the 2-channel digital input card; AN: the analogue input card; DI: the
// digital input card.
const Letters kMirtaCards = {
    {"TD", CardRoles::TwoDigital53}, {"AN", CardRoles::Analogue96Mirta}, {"DI", CardRoles::Digital51}};
// The letters repeat from model to model but DI changes its card, so a cell can only be read with
// the map of its own table.
const Letters kMirtaV5Cards = {
    {"TD", CardRoles::TwoDigital53}, {"AN", CardRoles::Analogue96Mirta}, {"DI", CardRoles::Digital66}};
const Letters kMirtaV6Cards = {
    {"TD", CardRoles::TwoDigital53}, {"AN", CardRoles::Analogue96Mirta}, {"DI", CardRoles::Digital65}};
// There is no AN here: an AN cell in the Vexa table would find no card and leave its slot without
// a default.
const Letters kVexaCards = {{"TD", CardRoles::TwoDigital70}, {"DI", CardRoles::Digital75}};
const Letters kSorvekCards = {
    {"TD", CardRoles::TwoDigital59}, {"AN", CardRoles::Analogue96Mirta}, {"DI", CardRoles::Digital66}};
// The V2 table has the same twelve cells as the plain Sorvek table. Only the card behind TD
// differs, which is why the two need separate maps.
const Letters kSorvekV2Cards = {
    {"TD", CardRoles::TwoDigital70}, {"AN", CardRoles::Analogue96Mirta}, {"DI", CardRoles::Digital66}};
const Letters kSorvekV3Cards = {
    {"TD", CardRoles::TwoDigital59}, {"AN", CardRoles::Analogue96Mirta}, {"DI", CardRoles::Digital65}};

// The analogue input card of the plain Mirta groups its inputs 0 and 1, so
// its table uses inputs 2 to 5; the later Mirta models and the Sorvek family
// take every input singly.
const TableSpec kTables[] = {
    {DefaultTableId::TavinPrimary, "- - - - - - - - MD9 - - -", kTavinCards, IsPlainTavin},
    {DefaultTableId::TavinFallback, "MD0 UA1 UA0 UA2 UA3 MD3 MD2 MD4 MD3 UA4 UA5 MD6", kTavinCards, IsPlainTavin},
    {DefaultTableId::TavinV6Primary, "- - - - - - - - MD11 - - -", kTavinV6Cards,
     [](const CProductType& type) { return type.IsTavinV6(); }},
    {DefaultTableId::TavinV6Fallback, "MD0 MA3 MD9 MA4 MA5 MD3 MD2 MD4 MD3 MA0 MA1 MD6", kTavinV6Cards,
     [](const CProductType& type) { return type.IsTavinV6(); }},
    {DefaultTableId::TavinV8Primary, "- - - - - - - - MD11 - - -", kTavinV8Cards,
     [](const CProductType& type) { return type.IsTavinV8(); }},
    {DefaultTableId::TavinV8Fallback, "MD0 MA3 MD9 MA4 MA5 MD3 MD2 MD4 MD3 MA0 DI4 MD6", kTavinV8Cards,
     [](const CProductType& type) { return type.IsTavinV8(); }},
    {DefaultTableId::Mirta, "TD0 AN2 AN3 AN4 AN5 DI3 DI0 DI4 TD1 DI1 DI2 DI5", kMirtaCards, IsPlainMirta},
    {DefaultTableId::MirtaV3, "TD0 AN0 AN1 AN2 AN3 DI3 DI0 AN4 TD1 DI1 AN5 DI4", kMirtaCards,
     [](const CProductType& type) { return type.Is(ProductRoles::MirtaV3()->GetCode()); }},
    {DefaultTableId::MirtaV5, "TD0 AN0 AN1 AN2 AN3 DI2 DI0 AN4 TD1 DI1 AN5 DI3", kMirtaV5Cards,
     [](const CProductType& type) { return type.IsMirtaV5(); }},
    {DefaultTableId::MirtaV6, "TD0 AN0 AN1 AN2 AN3 DI0 TD1 AN4 DI1 AN5 DI2 DI3", kMirtaV6Cards,
     [](const CProductType& type) { return type.IsMirtaV6(); }},
    {DefaultTableId::Vexa, "DI0 TD0 DI1 DI3 DI2 DI4 DI1 TD0 TD1 DI0 DI3 DI4", kVexaCards,
     [](const CProductType& type) { return type.IsVexa(); }},
    {DefaultTableId::Sorvek, "TD0 AN0 AN1 AN2 AN3 DI2 DI0 AN4 TD1 DI1 AN5 DI3", kSorvekCards, IsPlainSorvek},
    {DefaultTableId::SorvekV2, "TD0 AN0 AN1 AN2 AN3 DI2 DI0 AN4 TD1 DI1 AN5 DI3", kSorvekV2Cards,
     [](const CProductType& type) { return type.IsSorvekV2(); }},
    {DefaultTableId::SorvekV3, "TD0 AN0 AN1 AN2 AN3 DI0 TD1 AN4 DI1 AN5 DI2 DI3", kSorvekV3Cards,
     [](const CProductType& type) { return type.IsSorvekV3(); }},
    {DefaultTableId::HovanModel3Primary, "- - - - - - - - MD16 - - -", kHovanCards,
     [](const CProductType& type) { return type.IsHovanModel3(); }},
    {DefaultTableId::HovanModel3Fallback, "MD0 UA0 MD10 UA4 UA3 MD13 MD2 UA5 MD16 UA6 MD4 MD14", kHovanCards,
     [](const CProductType& type) { return type.IsHovanModel3(); }},
    {DefaultTableId::HovanPrimary, "- - UA16 - - - - - MD16 - - -", kHovanCards, IsHovanBeforeModel3},
    {DefaultTableId::HovanFallback, "MD6 - UA0 UA4 UA3 T1 MD7 UA5 MD0 UA6 MD8 T2", kHovanCards, IsHovanBeforeModel3},
    {DefaultTableId::HovanFallbackSecondTuner, "MD6 - UA0 UA4 UA3 MD14 MD7 UA5 MD0 UA6 MD8 T2", kHovanCards,
     IsHovanBeforeModel3},
    {DefaultTableId::HovanComposite, "- - - CS1 - - - CS2 - CS0 - CS3", kHovanCards, IsHovanBeforeModel3},
    {DefaultTableId::HovanSVideo, "- - CS3 - - CS2 - - CS0 - CS1 -", kHovanCards, IsHovanBeforeModel3},
    {DefaultTableId::HovanComponent, "- - - - - CV3 - CV2 CV1 - - -", kHovanCards, IsHovanBeforeModel3},
    {DefaultTableId::FalvoGreltAudio, "- - 3 1 2 5 4 - - 0 - 6", {},
     [](const CProductType& type) { return type.IsFalvoFamily() || type.IsGreltFamily(); }},
    {DefaultTableId::FalvoGreltVideo, "- - 2 5 2 6 1 - - 4 - 3", {},
     [](const CProductType& type) { return type.IsFalvoFamily() || type.IsGreltFamily(); }},
    {DefaultTableId::LurvoModels1And3, "1 - 0 2 3 - 4 - 5 6 - -", {},
     [](const CProductType& type) { return type.IsLurvoModel1() || type.IsLurvoModel3(); }},
    {DefaultTableId::LurvoModel2, "4 1 0 2 5 - 6 - - 3 - -", {},
     [](const CProductType& type) { return type.IsLurvoModel2(); }},
};

// Returns the first entry with this id, so an id should stand only once in kTables. An id without
// an entry, such as Count, throws instead of yielding an empty table.
const TableSpec& SpecOf(DefaultTableId id)
{
    for (const TableSpec& spec : kTables)
        if (spec.id == id)
            return spec;
    throw Util::Exception("No default table");
}

// Fills the slots in order from the blank-separated cells. With the Tavin V6 letters, "MD11"
// becomes the Digital42 card and input 11; "3" becomes a null card and input 3; "-" leaves the row
// at null and -1.
DefaultTable Parse(const TableSpec& spec)
{
    DefaultTable table;
    std::istringstream cells(spec.cells);
    std::string cell;
    for (DefaultInput& row : table) {
        // The text must hold a cell for each of the twelve slots. At the end of the stream the
        // extraction fails and cell keeps its previous text.
        cells >> cell;
        if (cell == "-")
            continue;
        // Counts the leading letters and so ends at the index of the first digit: 2 for "MD11", 1
        // for "T1", 0 for "3".
        std::size_t digits = 0;
        while (digits < cell.size() && std::isalpha(static_cast<unsigned char>(cell[digits])))
            ++digits;
        if (digits > 0) {
            const auto letter = spec.letters.find(cell.substr(0, digits));
            // Unknown letters leave the slot without a default; keeping the number with a null
            // card would name an input of the product itself.
            if (!Util::Check(letter != spec.letters.end()))
                continue;
            row.card = letter->second();
        }
        // std::stoi throws when no number follows the letters, so a cell of letters alone is not
        // allowed.
        row.input = std::stoi(cell.substr(digits));
    }
    return table;
}

}  // namespace

DefaultTable GetDefaultTable(DefaultTableId id)
{
    return Parse(SpecOf(id));
}

std::vector<const CProductType*> DefaultTableProducts(DefaultTableId id)
{
    const TableSpec& spec = SpecOf(id);
    std::vector<const CProductType*> rows;
    // Null entries and types with no flags are dropped before the table's own test, which takes a
    // reference. The result points at the catalogue's types and does not own them.
    for (const CProductType* type : ProductTypes())
        if (type && type->GetFlags() != 0 && spec.rows(*type))
            rows.push_back(type);
    return rows;
}

// The same input stands as UA16 at slot 2 of the HovanPrimary table, but this row is applied
// whatever the source slot is.
DefaultInput VideoSwitchingAnalogueAudioInput()
{
    return {CardRoles::HovanAnalogueIn(), 16};
}
