/*
 * Holds the process-wide editor factory in an atomic pointer, so threads can set and read it
 * without a lock. The pointer does not own the factory; RequireItemEditorFactory throws on null.
 */
#include "model/items/ItemEditor.h"

#include "foundation/Exception.h"

#include <atomic>

namespace {

std::atomic<IItemEditorFactory*> registeredFactory{nullptr};

}  // namespace

void SetItemEditorFactory(IItemEditorFactory* factory)
{
    registeredFactory.store(factory);
}

IItemEditorFactory* GetItemEditorFactory()
{
    return registeredFactory.load();
}

IItemEditorFactory& RequireItemEditorFactory()
{
    IItemEditorFactory* factory = registeredFactory.load();
    if (!factory)
        throw Util::Exception("Settings cannot be edited here: no item editor is available.");
    return *factory;
}
