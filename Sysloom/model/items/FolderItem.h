#pragma once

#include "model/items/FolderItemType.h"
#include "model/items/Item.h"

#include <cstdint>

// A group of items without a value of its own. It may take its displayed
// name from one of its items (the name path), and carries what the pages need
// to show, copy, paste, delete and rename it.
class CFolderItem : public CItem {
public:
    // A folder made in code: no name path, maximum children 2147483647 and
    // every flag off.
    explicit CFolderItem(const char* name);
    // A "node" element of a definition file.
    CFolderItem(IItemProduct* product, Util::Buffer* image, const Util::XMLElement& element, CItem* parent,
                CItemType* type, const TemplateInstance* instance);
    CFolderItem(const CFolderItem& other) = default;

    // With a name path, the text of the item that it finds.
    Util::String GetName() const override;
    // With a name path, sets the text of the item that it finds.
    void SetName(const Util::String& name) override;

    bool Validate() override;
    bool CheckReferences() override;
    CItem* Clone() const override;
    CItem* CloneInto(std::pmr::memory_resource& memory) const override { return CopyInto(memory, *this); }
    bool ReadFromImage() override;
    bool WriteToImage() override;
    void SetText(const Util::String& text) override;
    bool IsModified() override;
    Util::String GetText() const override;
    Util::String GetRawText() const override;
    void SetRawText(const Util::String& text) override;
    InitialText SetInitialText(const Util::String& text) override;
    int GetImageIndex() override;
    CFolderItem* AsFolder() override { return this; }
    bool IsFolder() const override { return true; }

    virtual bool IsCopyable();
    virtual bool IsDeletable();
    virtual bool IsPasteable();
    virtual bool IsRenamable();

    // A copy of the folder and everything below it, without a parent.
    CFolderItem* CloneDeep() const;

    bool GetShowIndex() const { return showIndex; }
    int32_t GetMaxChildren() const { return maxChildren; }
    int32_t GetCopyCount() const { return copyCount; }
    Util::String GetNamePath() const { return namePath; }
    // Set by the preset editor for the user presets it makes.
    void SetDeletable(bool value) { deletable = value; }
    void SetPasteable(bool value) { pasteable = value; }
    // The folder's row in an item tree, recorded by the tree that shows it.
    const void* GetTreeItem() const { return treeItem; }
    void SetTreeItem(const void* row) { treeItem = row; }

private:
    CItem* FindNameItem() const;
    // "copywords", else "copybytes"; a negative count is reported.
    void ReadCopyCount(const Util::XMLElement& element);

    bool showIndex = false;
    int32_t maxChildren = 2147483647;
    bool copyable = false;
    bool pasteable = false;
    bool deletable = false;
    int32_t copyCount = 0;
    const void* treeItem = nullptr;
    Util::String namePath;
};

// A folder whose presence is a two-choice setting of its own; when it is
// absent, every item below it is treated as not present.
class COptionalFolderItem : public CFolderItem {
public:
    // Built as a folder, then given the two-choice type.
    COptionalFolderItem(IItemProduct* product, Util::Buffer* image, const Util::XMLElement& element,
                        CItem* parent, CItemType* type, const TemplateInstance* instance);
    COptionalFolderItem(const COptionalFolderItem& other) = default;

    CItem* Clone() const override;
    CItem* CloneInto(std::pmr::memory_resource& memory) const override { return CopyInto(memory, *this); }
    bool ReadFromImage() override;
    bool WriteToImage() override;
    // A number, or a choice name of the two-choice type: present exactly when
    // it is the value of the second choice.
    void SetText(const Util::String& text) override;
    int32_t GetValue() const override;
    Util::String GetText() const override;
    InitialText SetInitialText(const Util::String& text) override;
    int GetImageIndex() override;
    COptionalFolderItem* AsOptionalFolder() override { return this; }

    bool IsCopyable() override;
    bool IsPasteable() override;

    // Sets the presence, writes it and refreshes the folder's icon in the
    // main window's item tree.
    void SetPresent(bool present);

private:
    int32_t presence = 0;
};
