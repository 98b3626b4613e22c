// The product definition loader: turns a definition file, with its includes,
// templates and instances, into a product's item tree over its settings image.

#include "foundation/Exception.h"
#include "foundation/Stream.h"
#include "foundation/XML.h"
#include "model/items/BinaryItem.h"
#include "model/items/DefinitionFiles.h"
#include "model/items/DistanceItem.h"
#include "model/items/EnumItem.h"
#include "model/items/FolderItem.h"
#include "model/items/Item.h"
#include "model/items/ItemProduct.h"
#include "model/items/StringItem.h"

#include <climits>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <typeinfo>
#include <vector>

namespace {

// The program's display name in the reinstall advice.
constexpr const char* kProgramDisplayName = "Configuration Program";

// Items keep handles to the elements of their definition documents, so every
// loaded document stays in memory until the process ends.
struct LoadedDocuments {
    std::mutex mutex;
    std::vector<std::unique_ptr<Util::XMLDoc>> documents;
};

LoadedDocuments& TheDocuments()
{
    static LoadedDocuments loaded;
    return loaded;
}

// The documents whose content lists are being walked on this thread,
// innermost last, each with its "template" elements once an instance asks.
struct DocumentInProgress {
    Util::XMLElement root;
    std::optional<Util::Vector<Util::XMLElement>> templates;
};
thread_local std::vector<DocumentInProgress> documentsInProgress;

// Makes a document root the document of the instances below it.
class PushDocument {
public:
    explicit PushDocument(const Util::XMLElement& element)
        : pushed(element.GetNode()->Parent() && element.GetNode()->Parent()->ToDocument())
    {
        if (pushed)
            documentsInProgress.push_back({element, std::nullopt});
    }
    ~PushDocument()
    {
        if (pushed)
            documentsInProgress.pop_back();
    }
    PushDocument(const PushDocument&) = delete;
    PushDocument& operator=(const PushDocument&) = delete;

private:
    bool pushed;
};

// The files being loaded on this thread, outermost first: a file that comes
// again before its load ends includes itself.
thread_local std::vector<std::filesystem::path> filesInProgress;

[[noreturn]] void ThrowAt(const Util::XMLElement& element, const Util::String& text)
{
    throw Util::Exception(element, text.c_str());
}

const Util::XMLDoc& LoadDocument(const std::filesystem::path& path)
{
    auto document = std::make_unique<Util::XMLDoc>();
    try {
        document->Load(Util::String(path.string()));
    } catch (const Util::Exception&) {
        throw;
    } catch (const std::exception&) {
        throw Util::Exception(Util::String::Format("Failed to load %s", path.string().c_str()).c_str());
    }
    LoadedDocuments& loaded = TheDocuments();
    std::lock_guard lock(loaded.mutex);
    loaded.documents.push_back(std::move(document));
    return *loaded.documents.back();
}

bool CollectTemplate(const Util::XMLElement& element, void* templates)
{
    if (element.GetName() == "template")
        static_cast<Util::Vector<Util::XMLElement>*>(templates)->push_back(element);
    return true;
}

// The first "template" element of that name in the document being walked.
Util::XMLElement FindTemplate(const Util::String& name)
{
    if (documentsInProgress.empty())
        return Util::XMLElement();
    DocumentInProgress& document = documentsInProgress.back();
    if (!document.templates) {
        document.templates.emplace();
        document.root.Walk(CollectTemplate, &*document.templates, 0);
    }
    for (const Util::XMLElement& candidate : *document.templates) {
        const char* candidateName = candidate.GetAttribute("name");
        if (candidateName && name == candidateName)
            return candidate;
    }
    return Util::XMLElement();
}

// The attributes an item's constructors read with the checked getters,
// which throw on a malformed value: read them before the item exists, so a
// malformed one never leaves a half-built item in the tree.
void CheckTypedAttributes(const Util::XMLElement& element)
{
    static const char* const kBooleans[] = {"internal", "forcevalidmax", "visible", "readonly", "optional",
                                            "ShowIndex", "copyable", "pasteable", "MSBFirst", "leadingplus"};
    static const char* const kIntegers[] = {"maxchildren", "copywords", "copybytes"};
    for (const char* name : kBooleans)
        element.GetBoolAttribute(name);
    for (const char* name : kIntegers)
        element.GetIntAttribute(name);
    for (auto address = element.Children("address"); !address.IsNull(); address.Next())
        address.GetIntAttribute("length");
}

// The attributes of an item element that give an integer item its own type.
bool HasOwnIntegerLimits(const Util::XMLElement& element)
{
    for (const char* name : {"max", "min", "scale", "base", "step", "undefined", "units"})
        if (element.GetAttribute(name))
            return true;
    return false;
}

CItemType* MakeOwnIntegerType(const Util::XMLElement& element, const CIntegerItemType& registered,
                              const Util::String& itemName)
{
    auto integerAttribute = [&](const char* name, int32_t fallback) {
        return element.GetAttribute(name) ? element.GetIntAttribute(name) : fallback;
    };
    int numerator = 1;
    int denominator = 1;
    if (const char* scale = element.GetAttribute("scale")) {
        char rest = 0;
        if (std::sscanf(scale, "%d/%d%c", &numerator, &denominator, &rest) != 2 || denominator == 0)
            ThrowAt(element, Util::String::Format("Illegal \"scale\" attribute value \"%s\" on type \"%s\"", scale,
                                                  itemName.c_str()));
    }
    Util::String undefinedName = element.GetAttribute("undefinedname");
    if (undefinedName.empty())
        undefinedName = "<undefined>";
    Util::String units = element.GetAttribute("units");
    if (units.empty())
        units = registered.GetUnits();
    const int32_t decimals = integerAttribute("dp", -1);
    if (decimals < -1)
        ThrowAt(element, Util::String::Format("Illegal dp value \"%s\" in node '%s'", element.GetAttribute("dp"),
                                              itemName.c_str()));
    auto* own = new CIntegerItemType(integerAttribute("min", registered.GetMinimum()),
                                     integerAttribute("max", registered.GetMaximum()),
                                     integerAttribute("undefined", registered.GetUndefined()), undefinedName,
                                     numerator, denominator, integerAttribute("step", registered.GetStep()), units,
                                     integerAttribute("base", registered.GetOffset()), nullptr,
                                     element.GetBoolAttribute("leadingplus"), decimals);
    CItemType::Register(own);
    return own;
}

// "maxlength" of a text item or "length" of a binary item: a positive count.
int32_t ReadOwnLength(const Util::XMLElement& element, const char* attribute, const Util::String& itemName)
{
    const int32_t length = element.GetIntAttribute(attribute);
    if (length <= 0)
        ThrowAt(element, Util::String::Format("Illegal %s value \"%s\" in node '%s'", attribute,
                                              element.GetAttribute(attribute), itemName.c_str()));
    return length;
}

template <class TextType>
CItemType* MakeOwnTextType(const Util::XMLElement& element, CItemType* registered, const Util::String& itemName)
{
    if (!element.GetAttribute("maxlength"))
        return registered;
    auto* own = new TextType(nullptr, ReadOwnLength(element, "maxlength", itemName));
    CItemType::Register(own);
    return own;
}

template <class Item>
CItem* Make(IItemProduct* product, Util::Buffer* image, const Util::XMLElement& element, CItem* parent,
            CItemType* type, const CItem::TemplateInstance* instance)
{
    return new Item(product, image, element, parent, type, instance);
}

// Builds the item of the kind that the exact class of its type selects.
CItem* MakeTypedItem(IItemProduct* product, Util::Buffer* image, const Util::XMLElement& element, CItem* parent,
                     CItemType* type, const CItem::TemplateInstance* instance, const Util::String& itemName)
{
    const std::type_info& kind = typeid(*type);
    if (kind == typeid(CIntegerItemType)) {
        if (HasOwnIntegerLimits(element))
            type = MakeOwnIntegerType(element, static_cast<CIntegerItemType&>(*type), itemName);
        return Make<CIntegerItem>(product, image, element, parent, type, instance);
    }
    if (kind == typeid(CBoolItemType)) {
        if (element.GetName() == "node")
            return Make<COptionalFolderItem>(product, image, element, parent, type, instance);
        return Make<CBoolItem>(product, image, element, parent, type, instance);
    }
    if (kind == typeid(CEnumItemType))
        return Make<CEnumItem>(product, image, element, parent, type, instance);
    if (kind == typeid(CStringItemType))
        return Make<CStringItem>(product, image, element, parent,
                                 MakeOwnTextType<CStringItemType>(element, type, itemName), instance);
    if (kind == typeid(CZarsciiItemType))
        return Make<CZarsciiItem>(product, image, element, parent,
                                  MakeOwnTextType<CZarsciiItemType>(element, type, itemName), instance);
    if (kind == typeid(CSaneAsciiItemType))
        return Make<CSaneAsciiItem>(product, image, element, parent,
                                    MakeOwnTextType<CSaneAsciiItemType>(element, type, itemName), instance);
    if (kind == typeid(CBinaryItemType)) {
        if (element.GetAttribute("length")) {
            type = new CBinaryItemType(nullptr, ReadOwnLength(element, "length", itemName));
            CItemType::Register(type);
        }
        return Make<CBinaryItem>(product, image, element, parent, type, instance);
    }
    if (kind == typeid(CFilenameItemType))
        return Make<CFilenameItem>(product, image, element, parent, type, instance);
    if (kind == typeid(CDistanceItemType))
        return Make<CDistanceItem>(product, image, element, parent, type, instance);
    ThrowAt(element, Util::String::Format("Type \"%s\" cannot be the type of item \"%s/%s\"",
                                          type->GetName().c_str(), parent ? parent->GetPath().c_str() : "",
                                          itemName.c_str()));
}

int ReportedErrors()
{
    return Util::GetReportCounts().errors;
}

void LoadLocatedFile(IItemProduct* product, const std::filesystem::path& path, CItem* parent, Util::Buffer* image,
                     Util::XMLElement* root);

void LoadInclude(IItemProduct* product, const Util::XMLElement& element, CItem* parent, Util::Buffer* image)
{
    const char* href = element.GetAttribute("href");
    if (!href)
        ThrowAt(element, "Missing \"href\" attribute on xinclude node");
    std::filesystem::path located;
    try {
        located = DefinitionFiles::Locate(Util::String("ovl\\") + href);
    } catch (const Util::Exception& error) {
        ThrowAt(element, error.GetMessage());
    }
    const Util::String path(located.string());
    Util::Vector<Util::String>& included = CItem::GetIncludedFiles();
    if (element.GetBoolAttribute("once") && included.Find(path) >= 0)
        return;
    included.push_back(path);
    LoadLocatedFile(product, located, parent, image, nullptr);
}

void LoadInstance(IItemProduct* product, const Util::XMLElement& element, CItem* parent, Util::Buffer* image)
{
    const Util::String templateName = element.GetAttribute("template");
    const Util::XMLElement content = FindTemplate(templateName);
    if (content.IsNull())
        ThrowAt(element, Util::String::Format("Cannot find template \"%s\"", templateName.c_str()));
    const Util::String parentPath = parent ? parent->GetPath() : Util::String();
    const bool inWords = element.GetAttribute("baseword") != nullptr;
    const char* baseText = inWords ? element.GetAttribute("baseword") : element.GetAttribute("basebyte");
    if (!baseText)
        ThrowAt(element, Util::String::Format("Missing baseword/basebyte attribute \"%s\" in instance \"%s/%s\"",
                                              templateName.c_str(), parentPath.c_str(), templateName.c_str()));
    int base = 0;
    const int64_t bytes = Util::String(baseText).ToInt(base) ? int64_t{base} * (inWords ? 2 : 1) : INT64_MAX;
    if (bytes < INT32_MIN || bytes > INT32_MAX)
        ThrowAt(element, Util::String::Format("Illegal baseword/basebyte attribute \"%s\" in instance \"%s/%s\"",
                                              baseText, parentPath.c_str(), templateName.c_str()));
    CItem::TemplateInstance instance;
    instance.base = static_cast<int32_t>(bytes);
    for (const TiXmlAttribute* attribute = element.GetNode()->FirstAttribute(); attribute;
         attribute = attribute->Next())
        instance.pairs.push_back({attribute->Name(), attribute->Value()});
    CItem::LoadElements(product, content, parent, &instance, image);
}

void LoadLocatedFile(IItemProduct* product, const std::filesystem::path& path, CItem* parent, Util::Buffer* image,
                     Util::XMLElement* root)
{
    const Util::String pathText(path.string());
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error))
        throw Util::Exception(Util::String::Format("Failed to open \"%s\". \nIt may be necessary to reinstall the Orvane %s",
                                                   pathText.c_str(), kProgramDisplayName)
                                  .c_str());
    for (const std::filesystem::path& loading : filesInProgress)
        if (std::filesystem::equivalent(loading, path, error))
            throw Util::Exception(
                Util::String::Format("The definition file \"%s\" includes itself.", pathText.c_str()).c_str());
    const Util::XMLDoc& document = LoadDocument(path);
    filesInProgress.push_back(path);
    try {
        CItem::CPushForceValid forceValidOff;
        CItem::LoadElements(product, document.GetRoot(), parent, nullptr, image);
    } catch (...) {
        filesInProgress.pop_back();
        throw;
    }
    filesInProgress.pop_back();
    if (root)
        *root = document.GetRoot();
}

// Puts the item tree, the product's root item and the list of included
// files back as they were before a load that failed.
class LoadRollback {
public:
    LoadRollback(IItemProduct* product, CItem* parent)
        : product(product),
          parent(parent),
          lastChild(parent ? parent->GetLastChild() : nullptr),
          rootItem(product ? product->GetRootItem() : nullptr),
          includedCount(CItem::GetIncludedFiles().size())
    {
    }

    void Undo()
    {
        while (parent && parent->GetLastChild() != lastChild)
            DeleteItemTree(parent->GetLastChild());
        if (product && product->GetRootItem() != rootItem) {
            if (!parent)
                DeleteItemTree(product->GetRootItem());
            product->SetRootItem(rootItem);
        }
        CItem::GetIncludedFiles().resize(includedCount);
    }

private:
    IItemProduct* product;
    CItem* parent;
    CItem* lastChild;
    CItem* rootItem;
    std::size_t includedCount;
};

}  // namespace

Util::XMLElement CItem::LoadDefinitionFile(IItemProduct* product, const Util::String& fileName, CItem* parent,
                                           Util::Buffer* image)
{
    LoadRollback rollback(product, parent);
    Util::XMLElement root;
    try {
        LoadLocatedFile(product, DefinitionFiles::Locate(fileName), parent, image, &root);
    } catch (...) {
        rollback.Undo();
        throw;
    }
    return root;
}

void CItem::LoadElements(IItemProduct* product, const Util::XMLElement& element, CItem* parent,
                         const TemplateInstance* instance, Util::Buffer* image)
{
    static const char* const kSkipped[] = {"address", "note", "presentif", "mutableif",
                                           "or",      "and",  "value",     "template"};
    PushDocument document(element);
    for (auto child = element.Begin(); !child.IsNull(); child.Next()) {
        const Util::String name = child.GetName();
        if (name == "type")
            CItemType::LoadSpecification(child);
        else if (name == "item" || name == "node")
            LoadChildItem(product, child, parent, instance, image);
        else if (name == "xinclude")
            LoadInclude(product, child, parent, image);
        else if (name == "instance")
            LoadInstance(product, child, parent, image);
        else if (Util::FindString(name.c_str(), kSkipped, static_cast<int>(std::size(kSkipped))) < 0)
            ThrowAt(child, Util::String::Format("Illegal node name \"%s\"", name.c_str()));
    }
}

CItem* CItem::LoadChildItem(IItemProduct* product, const Util::XMLElement& element, CItem* parent,
                            const TemplateInstance* instance, Util::Buffer* image)
{
    const int errorsBefore = ReportedErrors();
    const Util::String parentPath = parent ? parent->GetPath() : Util::String();
    const char* nameText = element.GetAttribute("name");
    const char* nameNode = element.GetAttribute("namenode");
    if (nameText && !*nameText)
        ThrowAt(element, Util::String::Format("\"name\" attribute is empty for child item of \"%s\"", parentPath.c_str()));
    if (!nameText && !nameNode)
        ThrowAt(element, Util::String::Format("\"name\" attribute is missing for child item of \"%s\"", parentPath.c_str()));
    if (!nameText && !*nameNode)
        ThrowAt(element, Util::String::Format("\"namenode\" attribute is empty for child item of \"%s\"", parentPath.c_str()));
    const Util::String itemName = nameText ? nameText : nameNode;
    CheckTypedAttributes(element);

    CItem* item = nullptr;
    if (element.GetName() == "node" && !element.GetBoolAttribute("optional")) {
        item = new CFolderItem(product, image, element, parent, CItemType::GetDefaultType(), instance);
    } else {
        const char* typeName = element.GetAttribute("type");
        if (!typeName)
            ThrowAt(element, Util::String::Format("\"type\" attribute is missing for item \"%s/%s\"",
                                                  parentPath.c_str(), itemName.c_str()));
        CItemType* type = CItemType::Find(typeName);
        if (!type)
            ThrowAt(element, Util::String::Format("Failed to find type \"%s\" for item \"%s/%s\"", typeName,
                                                  parentPath.c_str(), itemName.c_str()));
        item = MakeTypedItem(product, image, element, parent, type, instance, itemName);
    }
    item->SetInitialText(GetInitialText(element, instance));
    item->WriteToImage();
    if (ReportedErrors() != errorsBefore)
        ThrowAt(element, Util::String::Format("Failed to load item \"%s\"", itemName.c_str()));
    LoadElements(product, element, item, instance, image);
    return item;
}

Util::String CItem::GetInitialText(const Util::XMLElement& element, const TemplateInstance* instance)
{
    Util::String text = element.GetText();
    text.Trim();
    if (!instance || text.empty() || text[0] != '$')
        return text;
    for (const SubstitutionPair& pair : instance->pairs) {
        const Util::String placeholder = "$" + pair.name;
        if (text.find(placeholder) != Util::String::npos) {
            text.ReplaceAll(placeholder.c_str(), pair.value.c_str());
            break;
        }
    }
    return text.Trim();
}
