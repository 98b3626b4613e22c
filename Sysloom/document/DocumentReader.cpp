// Reading the system part of a document file into the model.

#include "document/ConfigDoc.h"
#include "document/DocumentParts.h"
#include "document/ReportCollector.h"

#include "catalogues/Roles.h"
#include "foundation/Exception.h"
#include "foundation/Progress.h"
#include "foundation/Push.h"
#include "foundation/Stream.h"
#include "foundation/XML.h"
#include "model/items/Item.h"
#include "model/products/ModelPrompt.h"
#include "model/products/DiagramWindows.h"
#include "model/products/ModelApplication.h"
#include "model/products/ModelDocument.h"
#include "model/products/Product.h"
#include "model/products/SourceKeys.h"
#include "model/system/Connection.h"
#include "model/system/Speaker.h"
#include "model/system/SpeakerWiring.h"
#include "platform/AtomicFile.h"
#include "platform/InPlaceFile.h"

#include <array>
#include <filesystem>
#include <limits>
#include <optional>
#include <unordered_map>
#include <utility>

namespace {

// Where a save that rewrote the document in place and was interrupted kept the
// file as it was before; empty when none did.
Util::String KeptCopiesText(const Util::String& fileName)
{
    // One sentence for each kept copy, parted by line breaks with none at the end. ReadSystem
    // takes an empty text to mean that no copy exists, so nothing may be added when the list is
    // empty.
    Util::String text;
    for (const std::filesystem::path& copy : Platform::KeptCopiesOf(fileName.c_str())) {
        if (!text.empty())
            text += "\n";
        text += Util::String::Format("A save of %s did not finish; the file as it was before that save is kept in %s. Delete that copy once you no longer need it.",
                                     fileName.c_str(), copy.c_str());
    }
    return text;
}

// A connector has one kind, so exactly one bit may be set, from bit 0 (0x1) to bit 23 (0x800000).
// The range check comes first because 0 would pass the bit test. For 4, 4 & 3 is 0 and it is
// accepted; for 6, 6 & 5 is 4 and it is refused.
bool IsKindBit(long long kind)
{
    return kind >= 0x1 && kind <= 0x800000 && (kind & (kind - 1)) == 0;
}

// The attribute as an integer, or fallback when it is absent or not a number.
int IntAttributeOr(const Util::XMLElement& element, const char* name, int fallback)
{
    return ReadIntAttribute(element, name).value_or(fallback);
}

// The connector at a place of the written list: comms connectors are never
// written, so they take no place.
CConnection* WrittenConnectorAt(const CConnections& connectors, int place)
{
    // The count goes down only on connectors that are not comms, since && skips the right side for
    // the others. With A, a comms connector and B, place 1: A takes it to 0, the comms connector
    // leaves it there, and B is the answer.
    for (CConnection* connector : connectors)
        if (!connector->IsComms() && place-- == 0)
            return connector;
    // The place lies past the last written connector; ReadConnectors then passes that element
    // over.
    return nullptr;
}

// The attributes of a connector a product of the user's own is written with:
// its name and directions found in one walk over them, a direction the
// element's checked getter refuses going to it for its message; its numbers
// read by the document's rule.
class WrittenConnector {
public:
    explicit WrittenConnector(const Util::XMLElement& element)
        : element(element), texts(element.FindAttributes({"name", "input", "output"}))
    {
    }

    // The texts are reached by position: 0 is the name, 1 the input, 2 the output, as listed in
    // the constructor. An absent name gives an empty text.
    Util::String Name() const { return texts[0] ? texts[0] : ""; }
    // -1 stands for an attribute that is absent or not a number; ReadConnectors tests for it
    // before it looks at the bits.
    long long Kind() const { return IntAttributeOr(element, "kind", -1); }
    // Flags are written as an unsigned hex number: a negative one would set
    // every flag.
    int Flags() const { return ReadIntAttribute(element, "flags", {0, std::numeric_limits<int>::max()}).value_or(0); }
    bool Input() const { return element.BoolAttributeText(texts[1], "input"); }
    bool Output() const { return element.BoolAttributeText(texts[2], "output"); }

private:
    // A reference, so the element must outlive this object. ReadConnectors makes one for a child
    // and drops it within the same turn of its loop.
    const Util::XMLElement& element;
    // An entry is null when the element lacks that attribute, so it must be tested before use as a
    // text.
    const std::array<const char*, 3> texts;
};

// Makes a tuner part, gives it its key and name, and hands it to the Falvo. The key must have been
// checked by the caller. An empty name leaves the one the new part has. Null when the part cannot
// be made, and the Falvo is then left as it was.
CProduct* MakeTunerFor(CProduct& falvo, int key, const Util::String& name)
{
    CProduct* tuner = CProduct::Create(ProductRoles::FalvoTuner(), false, true);
    if (!tuner)
        return nullptr;
    tuner->AssignKeyLegend(key);
    if (!name.empty())
        tuner->SetName(name);
    falvo.SetTunerProduct(tuner, false);
    return tuner;
}

// The writer lists the products after the controller from the last to the
// first, so the products a read made come in reverse: they take back the
// order they had when written, and the next save writes the same file.
void RestoreWrittenOrder(const Util::Vector<CProduct*>& before)
{
    // Works on places in the live list: the products missing from the earlier copy are the new
    // ones, and only those places trade their contents. With C, A before and C, A, n1, n2, n3 now,
    // the places are 2, 3 and 4; swapping 2 with 4 gives C, A, n3, n2, n1.
    Util::Vector<CProduct*>& products = SystemProducts();
    std::vector<std::size_t> made;
    // Starts at 1 because place 0 is the first product, which element 0 of the document stands for
    // and which must stay first.
    for (std::size_t at = 1; at < products.size(); ++at)
        if (before.Find(products[at]) < 0)
            made.push_back(at);
    // The two ends move towards each other until they meet; a middle place stays. Writing the test
    // as low + 1 < high also keeps high - 1 from wrapping below zero when nothing was made.
    for (std::size_t low = 0, high = made.size(); low + 1 < high; ++low, --high)
        std::swap(products[made[low]], products[made[high - 1]]);
}

}  // namespace

Util::String TextAttribute(const Util::XMLElement& element, const char* name)
{
    // An absent attribute and an empty one look the same to callers. Code that must tell them
    // apart, such as ReadPlace, asks GetAttribute itself.
    const char* text = element.GetAttribute(name);
    return text ? text : "";
}

// Reads a source key written either as a number or as one of the default legends, compared without
// regard to case. An absent or empty attribute means no key and is not reported; a text that is
// neither is reported and also gives no key. Any other result is a valid index into
// DefaultSourceLegends, which callers rely on.
int CConfigDoc::ReadPexilKey(const Util::XMLElement& element, const char* attribute)
{
    const char* text = element.GetAttribute(attribute);
    if (!text || !*text)
        return kNoSourceKey;
    int key = -1;
    // The whole attribute can be dereferenced because the test above has shown that the attribute
    // is there.
    if (!Util::TryParseWholeInt(*element.GetWholeAttribute(attribute), key)) {
        // Drops whatever the failed parse may have left, so that only a matching legend can set
        // the key.
        key = -1;
        for (int legend = 0; legend < kSourceKeyCount; ++legend)
            if (Util::String(text).CompareNoCase(DefaultSourceLegends[legend]) == 0)
                key = legend;
    }
    // Catches numbers out of range as well as unmatched texts: keys run from 0 to kSourceKeyCount
    // - 1, so kSourceKeyCount itself is refused.
    if (key < 0 || key >= kSourceKeyCount) {
        ReportUnread(Util::String::Format("Illegal Pexil legend attribute %s", text));
        return kNoSourceKey;
    }
    return key;
}

void CConfigDoc::CheckSchema(const Util::XMLElement& root)
{
    // A missing or unreadable number becomes -1 and so falls below the limit. With the limit at 5,
    // schemas 5 and 6 return here, while 4 goes on to the refusal.
    const int schema = IntAttributeOr(root, "schema", -1);
    if (schema >= kDocumentSchema)
        return;
    const Util::String message =
        schema == -1 ? Util::String("The document has no schema number.")
                     : Util::String::Format("The document has schema number %d (%d was expected).", schema,
                                            kDocumentSchema);
    if (!GetModelApplication().IsDeveloperMode())
        throw Util::Exception(message.c_str());
    // MB_DEFBUTTON2 makes No the default button, so pressing Enter does not continue the load. Any
    // answer other than Yes throws just as it does outside developer mode.
    const unsigned style = WinUtil::MB_YESNO | WinUtil::MB_ICONERROR | WinUtil::MB_DEFBUTTON2;
    if (GetModelPrompt().Ask(message + "\nDo you wish to continue loading anyway?", "", style) != WinUtil::IDYES)
        throw Util::Exception(message.c_str());
}

void CConfigDoc::TellUnknownParts(const Util::XMLElement& root)
{
    const std::vector<Util::String> unknown = UnknownParts(root);
    if (unknown.empty())
        return;
    // A newer version's file may hold many: past the first few they are counted.
    constexpr std::size_t kMostNamed = 20;
    // All the parts go into one report. With 23 unknown parts, 20 are named and the last line says
    // "3 more parts"; with exactly 20 there is no such line.
    Util::String text = "This version does not know these parts of the document (a newer version may have written "
                        "them) and cannot keep them:";
    for (std::size_t at = 0; at < unknown.size() && at < kMostNamed; ++at)
        text += "\n" + unknown[at];
    if (unknown.size() > kMostNamed)
        text += Util::String::Format("\n%d more parts", static_cast<int>(unknown.size() - kMostNamed));
    ReportUnread(text);
}

// The map argument is not used. The ids gathered in the read are dropped when this returns; a
// caller that needs them uses one of the other overloads.
void CConfigDoc::ReadSystem(const std::map<Util::String, Util::String>&, const Util::String& fileName)
{
    ProductIdMap products;
    ReadSystem(products, fileName);
}

// For callers that want the products by id but not the parsed document, which is gone after the
// read.
void CConfigDoc::ReadSystem(ProductIdMap& products, const Util::String& fileName)
{
    Util::XMLDoc document;
    ReadSystem(products, document, fileName);
}

// Loads the file, refuses it if the schema is too old, then matches its elements to products in
// three passes and reads the links last. The links must wait because they name connectors by id,
// and those connectors are made and remade during the passes. Throws when the file cannot be
// loaded or is refused.
void CConfigDoc::ReadSystem(ProductIdMap& products, Util::XMLDoc& document, const Util::String& fileName)
{
    if (!autoWiringRunning)
        ClearAutoWiring();
    ForgetSpeakerLinksShown();
    // Links from before the read must not mix with those of the file. Loudspeakers are passed over
    // here; theirs are cut after the passes, just before the links are read.
    for (CProduct* product : SystemProducts())
        if (product && !product->IsSpeaker())
            product->GetConnections().DisconnectAll();

    // These lists describe one read. Emptying them here keeps what an earlier document left out
    // from being told again for this one.
    unknownTypes.clear();
    unreadParts.clear();
    unreadSeen = {};
    refusedLinks.clear();
    settingsNotTaken.Clear();
    // A save killed while writing left its temporary file beside the document.
    Platform::RemoveStaleTemporaries(fileName.c_str());
    // Looked up before the load because both outcomes need it: a failed load adds it to the error,
    // a successful one shows it as a warning.
    const Util::String kept = KeptCopiesText(fileName);
    try {
        LoadXMLFile(document, fileName);
    } catch (const Util::Exception& error) {
        // With no kept copy the original exception goes on unchanged. Otherwise its message is
        // carried over, followed by where the copies are.
        if (kept.empty())
            throw;
        throw Util::Exception((Util::String(error.GetMessage()) + "\n" + kept).c_str());
    }
    // The text goes through "%s" because it holds file names, in which a percent sign would
    // otherwise be read as a format.
    if (!kept.empty())
        Util::Warning("%s", kept.c_str());
    TellUnreadTexts(document);
    const Util::XMLElement root = document.GetRoot();
    // May throw, so it comes before any element is turned into a product.
    CheckSchema(root);
    TellUnknownParts(root);

    // A copy, not a reference: products made by the passes must be missing from it, since that is
    // how RestoreWrittenOrder tells them apart.
    const Util::Vector<CProduct*> before = SystemProducts();
    // Counted beforehand: the total sizes the two vectors below, which are indexed by an element's
    // place under the root, and serves as the end value of the progress report.
    std::uint64_t elements = 0;
    for (auto element = root.Begin(); element != root.End(); ++element)
        ++elements;
    // Holds plain pointers to connectors. Whoever deletes a connector must first take its id out,
    // as ReadConnectors does.
    ConnectorIdMap connectorIds;
    // Every pass reads the elements again; each fault is told once.
    DistinctReports once;
    // Held in an optional so that it can be ended right after the passes instead of at the end of
    // the function.
    std::optional<CProduct::CMakingMany> makingMany(std::in_place);
    // Each loudspeaker and card read would work out the flags of the whole
    // system again.
    std::optional<Util::Push<bool>> holdSystemFlags(std::in_place, systemFlagsHeld, true);
    // Cleared so that the test after the passes sees only what was asked during them.
    systemFlagsAsked = false;
    const Util::ConsoleCheckedOnce progressConsole;
    // The product each element stands for, once found or made, and the
    // element each product was found for: a second element that finds a
    // product by its key or place finds another's.
    std::vector<CProduct*> standsFor(static_cast<std::size_t>(elements), nullptr);
    // Set when an element's source key turned out to belong to another product. It lasts over the
    // passes, so later ones neither look the key up again nor assign it.
    std::vector<char> keyHeld(static_cast<std::size_t>(elements), 0);
    // Keeps the first element a product was found for; emplace never replaces an entry.
    std::unordered_map<const CProduct*, int> foundFor;
    // The first pass finds products the system has already and makes at most the controller; the
    // second makes those still missing; the third applies the elements again, now that the
    // products they may refer to exist. Making products in the first pass would let a new one take
    // the place or key of an existing one that a later element stands for.
    for (int pass = 1; pass <= 3; ++pass) {
        int index = 0;
        for (auto element = root.Begin(); element != root.End(); ++element, ++index) {
            // The second pass makes the products: most of an open's time.
            if (pass == 2)
                Util::ReportProgress(static_cast<std::uint64_t>(index) + 1, elements);
            const Util::String name = element.GetName();
            const auto at = static_cast<std::size_t>(index);
            CProduct* product = standsFor[at];
            const auto another = [&](const CProduct* found) {
                const auto holder = foundFor.find(found);
                return holder != foundFor.end() && holder->second != index;
            };
            if (product) {
                // found or made in an earlier pass
            } else if (index == 0) {
                // Null while the system has no controller; an element named "controller" then
                // makes one further down in the first pass.
                product = GetFirstProduct();
            } else if (name == "speaker") {
                // Looked for in each pass until found, so that a loudspeaker already standing at
                // the place is taken over instead of a second one being made.
                product = FindPlacedSpeaker(element);
                if (product && another(product)) {
                    // Told once: the passes' reports are told once each.
                    ReportUnread(Util::String::Format(
                        "Loudspeaker %s at \"%s\": the %s stands there already; this version keeps one "
                        "loudspeaker at a place",
                        TextAttribute(element, "type").c_str(), TextAttribute(element, "pos").c_str(),
                        product->GetDisplayName().c_str()));
                    // Skips the making step below too. The element keeps its null entry and comes
                    // here again in the next pass.
                    continue;
                }
            } else if (!keyHeld[at]) {
                const int key = ReadPexilKey(element, "Pexil");
                if (key != kNoSourceKey)
                    product = CProduct::GetPexilKeyProduct(key);
                // A Falvo's tuner part holds its key as the Falvo's element says.
                const bool otherTuner =
                    product && product->GetProductType() == ProductRoles::FalvoTuner() &&
                    CProductType::Find(TextAttribute(element, "type").c_str()) != ProductRoles::FalvoTuner();
                // Two new elements with the same key show the case: in the second pass the first
                // is made with the key, the second then finds that product, sees it noted for
                // another index and gives up the key. It is still made, without one.
                if (product && (another(product) || otherTuner)) {
                    keyHeld[at] = 1;
                    ReportUnread(Util::String::Format(
                        "Product %s (%s): its source key %s is held by the %s; read without a source key",
                        TextAttribute(element, "name").c_str(), TextAttribute(element, "type").c_str(),
                        DefaultSourceLegends[key], product->GetDisplayName().c_str()));
                    product = nullptr;
                }
            }
            // Older files name the controller, the first element, by its
            // own element; a later one is read as any product is, and a
            // second controller is told as such.
            if (!product && pass == 1 && name == "controller" && index == 0) {
                product = ReadProductElement(element);
            } else if (!product && pass == 2) {
                // A "Phantom" element makes no product here, though it may stand for one found by
                // its key.
                if ((name == "source" || name == "controller") && TextAttribute(element, "type") != "Phantom") {
                    product = ReadProductElement(element, keyHeld[at] != 0);
                } else if (name == "speaker") {
                    if (GetFirstProduct())
                        product = ReadSpeakerElement(element);
                    else
                        ReportUnread(Util::String::Format("Loudspeaker %s at \"%s\": the document has no controller",
                                                          TextAttribute(element, "type").c_str(),
                                                          TextAttribute(element, "pos").c_str()));
                } else if (name == "product") {
                    // An unknown type is reported and makes nothing here, whereas
                    // ReadProductElement falls back to the default type.
                    const Util::String typeName = TextAttribute(element, "type");
                    if (const CProductType* type = CProductType::Find(typeName.c_str()))
                        product = CProduct::Create(type, false, true);
                    else
                        ReportUnread(Util::String::Format("Unrecognized product class \"%s\" type \"%s\"",
                                                          name.c_str(), typeName.c_str()));
                }
            }
            // Nothing is noted for the element, so the next pass tries it again.
            if (!product)
                continue;
            standsFor[at] = product;
            // Does nothing when a later pass comes with the same product, so the first element to
            // claim it stays its holder.
            foundFor.emplace(product, index);
            // Runs in every pass from the one in which the product is found or made, so applying
            // an element must be repeatable: a second run has to give the same product, not add to
            // it.
            ApplyProductElement(element, *product, connectorIds, fileName, keyHeld[at] != 0);
            // An absent id and an id of 0 both skip this block; such a product cannot be looked up
            // by id afterwards.
            if (const int id = ReadIntAttribute(element, "id", kWrittenIds).value_or(0)) {
                // An id another product holds already stays that one's: the
                // settings that name it are its.
                const auto [held, taken] = products.emplace(id, product);
                // In later passes the id is taken by this same product, which is no conflict; only
                // a different holder is reported.
                if (!taken && held->second != product)
                    ReportUnread(Util::String::Format(
                        "Product %s (%s): the %s has the id \"%s\" already; the settings that name it are "
                        "the %s's",
                        TextAttribute(element, "name").c_str(), TextAttribute(element, "type").c_str(),
                        held->second->GetDisplayName().c_str(), TextAttribute(element, "id").c_str(),
                        held->second->GetDisplayName().c_str()));
            }
        }
    }

    // The hold must end before the flags are worked out: one update then covers all the requests
    // made during the passes, and none is made if nothing asked.
    holdSystemFlags.reset();
    if (std::exchange(systemFlagsAsked, false))
        UpdateSystemFlags();
    makingMany.reset();
    // Done while the list holds just the earlier products and those the passes made, before links
    // are read and windows refreshed.
    RestoreWrittenOrder(before);
    const CProduct::CLinkingMany linkingMany;
    // Removes the wiring laid during the passes, so that the links of the file meet free
    // connectors. A place in the table can hold several loudspeakers, and its entries may be null.
    for (auto& place : SpeakerTable())
        for (CProduct* speaker : place)
            if (speaker)
                speaker->GetConnections().DisconnectAll();
    // The ids are final only now: each pass may delete connectors and make them anew, so an
    // earlier lookup could give a connector that is gone.
    ReadConnections(root, connectorIds);
    // The links the file holds are the user's, whether opened or fetched.
    RememberSpeakerLinksShown();
    // The links read change the system: the loudspeakers' wiring, laid while
    // the cards and loudspeakers were read, is laid again over them.
    OnSystemChanged();
    for (CProduct* product : SystemProducts())
        if (product && !product->IsSpeaker())
            product->RefreshWindow();
}

// Makes the product for an element, or gives null when it is left out. The document's ids and
// connectors are not touched; ApplyProductElement adds them afterwards. With keyHeld set, the
// element is treated as having no source key.
CProduct* CConfigDoc::ReadProductElement(const Util::XMLElement& element, bool keyHeld)
{
    const Util::String typeName = TextAttribute(element, "type");
    const Util::String name = TextAttribute(element, "name");
    const int key = keyHeld ? kNoSourceKey : ReadPexilKey(element, "Pexil");
    const bool known = CProductType::Exists(typeName.c_str());
    // A product of unknown type is still made, as the default type, so that it keeps a place in
    // the system. It is listed in unknownTypes, not among the unread parts.
    const CProductType* type = known ? CProductType::Find(typeName.c_str()) : CProductType::GetDefault();
    if (!known)
        unknownTypes.push_back(Util::String::Format("%s (%s)", name.c_str(), typeName.c_str()));
    if (!type)
        return nullptr;

    // Reports the reason and answers null, so a refusal can be written as one return statement.
    const auto leftOut = [&](const char* reason) {
        ReportUnread(Util::String::Format("Product %s (%s): %s", name.c_str(), typeName.c_str(), reason));
        return nullptr;
    };
    // A tuner part does not stand alone: it needs a key and a Falvo that has none yet. The search
    // goes from the end of the list, so the last such Falvo takes it.
    if (type == ProductRoles::FalvoTuner()) {
        if (keyHeld)
            return leftOut("its source key is held by another product");
        if (key == kNoSourceKey)
            return leftOut("a tuner part without a source key");
        const Util::Vector<CProduct*> products = SystemProducts();
        for (auto at = products.rbegin(); at != products.rend(); ++at)
            if (*at && !(*at)->IsSpeaker() && (*at)->IsFalvoFamily() && !(*at)->GetTunerProduct())
                return MakeTunerFor(**at, key, {});
        return leftOut("no Falvo without a tuner part takes it");
    }

    CProduct* product = CProduct::Create(type, false, true);
    if (!product)
        return leftOut("it cannot be made");
    // A product read as the default type keeps the name the user gave it.
    if ((typeName == "Other..." || !known) && key == kNoSourceKey && !name.empty() && name != "product")
        product->SetName(name);
    // The controller keeps an address for each source key in that key's folder. A negative value
    // means there is none to set, while 0 is a valid one; the address is passed on only to
    // products whose connectors are fixed.
    if (key != kNoSourceKey) {
        const CProduct* controller = GetFirstProduct();
        CItem* folder = controller ? controller->GetSourceFolder(key) : nullptr;
        if (CItem* address = folder ? folder->Find("Comms address") : nullptr) {
            const int value = address->GetValue();
            product->AssignKeyLegend(key);
            if (value >= 0 && product->HasFixedConnectors())
                product->SetProductAddress(value);
        }
    }
    if (product->IsFalvoFamily()) {
        // Compared with the product's own key directly, not only through GetPexilKeyProduct,
        // because the new product may not have been given its key yet and the search would miss
        // it. With Pexil and int both 3, the holder is the product itself.
        const int tunerKey = ReadPexilKey(element, "int");
        // The tuner part holds a key of its own: one its Falvo or another
        // product holds already leaves it out, told, rather than keyless.
        const CProduct* holder = tunerKey == kNoSourceKey ? nullptr
                                 : tunerKey == key        ? product
                                                          : CProduct::GetPexilKeyProduct(tunerKey);
        if (holder) {
            leftOut(Util::String::Format("its tuner part's source key int=\"%s\" is %s; the tuner part is left out",
                                         TextAttribute(element, "int").c_str(),
                                         holder == product ? "its own Pexil key"
                                                           : ("held by the " + holder->GetDisplayName()).c_str())
                        .c_str());
        } else if (tunerKey != kNoSourceKey) {
            // Without a name of its own the tuner part gets the default legend of its key, so
            // MakeTunerFor never sees an empty name from here.
            const Util::String tunerName = TextAttribute(element, "intname");
            MakeTunerFor(*product, tunerKey, tunerName.empty() ? Util::String(DefaultSourceLegends[tunerKey]) : tunerName);
        }
    }
    return product;
}

// Puts an element's key, cards or connectors and window place on a product that exists. What the
// product cannot take is reported and left out, and the rest is still applied.
void CConfigDoc::ApplyProductElement(const Util::XMLElement& element, CProduct& product, ConnectorIdMap& connectorIds,
                                     const Util::String& fileName, bool keyHeld)
{
    // Loudspeakers take their settings from ReadSpeakerElement, so nothing is applied to them
    // here.
    if (product.IsSpeaker())
        return;
    const auto leftOut = [&](const Util::String& what) {
        ReportUnread(Util::String::Format("Product %s (%s): %s", TextAttribute(element, "name").c_str(),
                                          TextAttribute(element, "type").c_str(), what.c_str()));
    };
    const int key = keyHeld ? kNoSourceKey : ReadPexilKey(element, "Pexil");
    if (key != kNoSourceKey) {
        product.AssignKeyLegend(key);
        // Read back because a product may not accept the key; the comparison shows whether it did.
        if (product.GetSourceIndex() != key)
            leftOut(Util::String::Format("the %s takes no source key %s; left out", product.GetDisplayName().c_str(),
                                         DefaultSourceLegends[key]));
    }
    // Only a Falvo holds a tuner part; its name is read only with its key.
    if (!product.IsFalvoFamily()) {
        for (const char* tuner : {"int", "intname"})
            if (const char* text = element.GetAttribute(tuner))
                leftOut(Util::String::Format("the %s holds no tuner part; %s=\"%s\" left out",
                                             product.GetDisplayName().c_str(), tuner, text));
    } else if (const char* text = element.GetAttribute("intname"); text && !element.GetAttribute("int")) {
        leftOut(Util::String::Format("the tuner part's name intname=\"%s\" at line %d has no key \"int\"; left out",
                                     text, element.GetLine()));
    }
    // In a product with cards the connectors are read along with the cards; otherwise they sit
    // directly under the element. A "card" child of a product without a container has nowhere to
    // go and is reported.
    if (product.GetCardContainer()) {
        ReadCards(element, product, connectorIds, fileName);
    } else {
        for (auto card = element.Children("card"); card != element.End(); ++card)
            leftOut(Util::String::Format("the %s holds no cards; the card \"%s\" at line %d left out",
                                         product.GetDisplayName().c_str(), TextAttribute(card, "name").c_str(),
                                         card.GetLine()));
        ReadConnectors(element, &product, product.GetConnections(), connectorIds, fileName);
    }
    ReadPlace(element, product);
}

void CConfigDoc::ReadPlace(const Util::XMLElement& element, CProduct& product)
{
    if (!element.GetAttribute("x") && !element.GetAttribute("y"))
        return;  // written without a window on the diagram
    // The fallback of -1 fails the range check, so one missing or unreadable coordinate refuses
    // the pair and the window stays where it is. 0 and 100 are both inside.
    const int x = IntAttributeOr(element, "x", -1);
    const int y = IntAttributeOr(element, "y", -1);
    if (x >= 0 && x <= 100 && y >= 0 && y <= 100)
        GetDiagramWindows().MoveProductWindow(product, FinePlace(element, "x", x, product),
                                              FinePlace(element, "y", y, product));
    else
        ReportUnread(Util::String::Format("Place x=\"%s\" y=\"%s\" of the %s: outside the diagram",
                                          TextAttribute(element, "x").c_str(), TextAttribute(element, "y").c_str(),
                                          product.GetDisplayName().c_str()));
}

// Gives a place as a fraction from 0 to 1, from the finer attribute if it agrees with the whole
// percent, else from the percent. With x 37, xfine must lie from 370000 to 380000: 374250 gives
// 0.37425, while 380001 is reported and gives 0.37.
double CConfigDoc::FinePlace(const Util::XMLElement& element, const char* axis, int percent, const CProduct& product)
{
    const Util::String name = Util::String(axis) + "fine";
    const Util::String text = TextAttribute(element, name.c_str());
    // Files without the finer attribute are normal, so this fallback is not reported.
    if (text.empty())
        return percent / 100.0;
    // The finer place lies within the whole percent the file gives: a window
    // an earlier reader placed by that percent stands where it did.
    constexpr int perPercent = kPlaceMillionths / 100;
    int millionths = -1;
    // The last condition matters at 100 percent, where the percent's own range would reach
    // 1010000; only 1000000 is then accepted.
    if (Util::TryParseWholeInt(*element.GetWholeAttribute(name.c_str()), millionths) &&
        millionths >= percent * perPercent && millionths <= (percent + 1) * perPercent &&
        millionths <= kPlaceMillionths)
        return static_cast<double>(millionths) / kPlaceMillionths;
    ReportUnread(Util::String::Format("Place %s=\"%s\" of the %s: not within %s=\"%d\"; read as %d percent",
                                      name.c_str(), text.c_str(), product.GetDisplayName().c_str(), axis, percent,
                                      percent));
    return percent / 100.0;
}

// Fixed connectors exist already, so their elements only supply ids, matched by place. Otherwise
// the list is emptied and built anew from the elements, which makes a repeated pass harmless.
void CConfigDoc::ReadConnectors(const Util::XMLElement& element, CProduct* product, CConnections& connectors,
                                ConnectorIdMap& connectorIds, const Util::String& fileName)
{
    // No product counts as fixed, so the code for connectors that are not fixed can use product
    // without a test.
    const bool fixed = !product || product->HasFixedConnectors();
    if (!fixed) {
        // An earlier pass made the element's connectors: their ids go with them.
        for (auto child = element.Children("connector"); child != element.End(); ++child)
            if (const std::optional<int> id = ReadIntAttribute(child, "id", kWrittenIds)) {
                const auto held = connectorIds.find(*id);
                // Only ids that lead to this product's connectors go. An id that is duplicated in
                // the file may belong to another product's connector, and that entry must stay.
                if (held != connectorIds.end() && held->second->GetProduct() == product)
                    connectorIds.erase(held);
            }
        // Must follow the loop above, which still calls GetProduct on these connectors; afterwards
        // no id of theirs may lead to a deleted one.
        connectors.DeleteAll();
    }
    int place = 0;
    for (auto child = element.Children("connector"); child != element.End(); ++child, ++place) {
        if (fixed) {
            // Place counts the "connector" children, which matches the written list as long as
            // their order in the file is kept.
            if (CConnection* connector = WrittenConnectorAt(connectors, place))
                TakeConnectorId(connectorIds, child, *connector);
            continue;
        }
        // Counts the connectors made, not the elements seen, so refused ones take up no room. The
        // first element past the limit ends the reading of this product's connectors.
        if (connectors.GetCount() >= kMaxConnectors) {
            ReportUnread(Util::String::Format(
                "The document %s holds more than %d connectors for the %s; the rest are left out.", fileName.c_str(),
                kMaxConnectors, product->GetDisplayName().c_str()));
            return;
        }
        const WrittenConnector written(child);
        const Util::String name = written.Name();
        const long long kind = written.Kind();
        if (kind == -1) {
            ReportUnread(Util::String::Format("\"kind\" attribute missing for connection %s of the %s", name.c_str(),
                                              product->GetDisplayName().c_str()));
            continue;
        }
        if (!IsKindBit(kind)) {
            ReportUnread(Util::String::Format("Illegal \"kind\" attribute for connection %s of the %s", name.c_str(),
                                              product->GetDisplayName().c_str()));
            continue;
        }
        // The two direction attributes are added to the flags: they can set a direction but not
        // clear one the flags already hold.
        std::uint64_t flags = static_cast<std::uint32_t>(written.Flags());
        if (written.Input())
            flags |= ConnectorFlag::Input;
        if (written.Output())
            flags |= ConnectorFlag::Output;
        auto* connector = new CConnection(CConnectionType(static_cast<std::uint32_t>(kind), flags, ""));
        // Needed before the next pass, which recognises this element's ids by asking their
        // connectors for the product.
        connector->SetProduct(product);
        connector->SetName(name);
        connectors.push_back(connector);
        TakeConnectorId(connectorIds, child, *connector);
    }
}

void CConfigDoc::TakeConnectorId(ConnectorIdMap& connectorIds, const Util::XMLElement& element, CConnection& connector)
{
    const std::optional<int> id = ReadIntAttribute(element, "id", kWrittenIds);
    if (!id)
        return;
    // The first connector to claim an id keeps it. A fixed connector meets its own entry again in
    // later passes, which is not reported.
    const auto [held, taken] = connectorIds.emplace(*id, &connector);
    if (!taken && held->second != &connector)
        ReportUnread(Util::String::Format(
            "Connector %s: the %s has the id \"%s\" already; the links that name it stay with that one",
            connector.GetFullName(true).c_str(), held->second->GetFullName(true).c_str(),
            TextAttribute(element, "id").c_str()));
}

// Joins the ends of each link by id. A link that cannot be made is recorded and skipped, so the
// others are still read. The connectors must be free of earlier links, as ReadSystem leaves them.
void CConfigDoc::ReadConnections(const Util::XMLElement& root, const ConnectorIdMap& connectorIds)
{
    auto lookUp = [&connectorIds](const Util::XMLElement& link, const char* name) -> CConnection* {
        // An id that is missing or unreadable gives null just as one no connector holds; nameEnd
        // then words the difference in the report.
        const std::optional<int> id = ReadIntAttribute(link, name, kWrittenIds);
        const auto found = id ? connectorIds.find(*id) : connectorIds.end();
        return found == connectorIds.end() ? nullptr : found->second;
    };
    // An end of a link the document names no connector for, by the id it gives.
    const auto nameEnd = [](const Util::XMLElement& link, const char* attribute, const CConnection* connector) {
        if (connector)
            return connector->GetFullName(true);
        const char* id = link.GetAttribute(attribute);
        return id ? Util::String::Format("connector \"%s\"", id)
                  : Util::String::Format("no connector (\"%s\" attribute missing)", attribute);
    };
    for (auto connections = root.Children("connections"); connections != root.End(); ++connections)
        for (auto link = connections.Begin(); link != connections.End(); ++link) {
            CConnection* from = lookUp(link, "from");
            CConnection* to = lookUp(link, "to");
            if (from && !to && from->GetProduct() && from->GetProduct()->IsDravik()) {
                // A Dravik's link whose other end is unknown goes to the front centre loudspeaker,
                // if that is neither analogue nor a subwoofer, at its digital coax output. If Find
                // gives nothing, the link is reported like any other without an end.
                const CSpeaker* centre = CSpeaker::GetSpeakerAt(CSpeakerType::FrontCentre);
                if (centre && !centre->GetSpeakerType()->IsAnalogue() && !centre->IsSubwoofer())
                    to = centre->GetConnections().Find(ConnectionKind::DigitalCoax,
                                                       static_cast<std::uint32_t>(ConnectorFlag::Output));
            }
            if (!from || !to) {
                ReportUnread(Util::String::Format("Link from %s to %s: the document has no such connector",
                                                  nameEnd(link, "from", from).c_str(),
                                                  nameEnd(link, "to", to).c_str()));
                continue;
            }
            const bool multichannel = link.GetBoolAttribute("multichannel");
            // A pair can be joined already by an earlier multichannel link. It is connected again
            // only for a multichannel link whose far end is not active.
            if (from->IsConnectedTo(to)) {
                // A multichannel link made its group's other links already.
                if (multichannel && !to->IsActive())
                    from->Connect(to, true);
                continue;
            }
            // Each link joins those read before it: a connector that takes
            // two links keeps both.
            const bool linkable = multichannel ? from->CanConnectMultichannel(to) : from->IsCompatibleWith(to);
            // The check must suit the kind of link, since Connect follows with the same
            // multichannel value. A refusal goes into refusedLinks, apart from the unread parts,
            // because both connectors exist and only the joining failed.
            if (!linkable) {
                Util::Warning("Cannot connect %s to %s", from->GetFullName().c_str(), to->GetFullName().c_str());
                from->Dump();
                to->Dump();
                refusedLinks.push_back(from->GetFullName(true) + " to " + to->GetFullName(true));
                continue;
            }
            from->Connect(to, multichannel);
        }
}
