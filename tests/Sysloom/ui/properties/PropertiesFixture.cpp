/*
 * Prepares what the property list and tree tests run in: the reference product's items, an
 * unattended responder and, for the list tests, an active list window. The list fixture's SetUp
 * runs the base one first, because its tests look items up below the loaded root, and its TearDown
 * drops the list before the base clears up the model. The free functions send Qt key and mouse
 * events, so widgets are driven through their own handlers.
 */
#include "PropertiesFixture.h"

#include "model/items/DefinitionFiles.h"
#include "ui/properties/ItemEditorFactory.h"
#include "ui/properties/PropertyList.h"
#include "uicheck/TestApplication.h"
#include "uiframework/app/AppBase.h"
#include "uiframework/core/Beep.h"
#include "uiframework/core/Responder.h"
#include "uiframework/lists/CellEdit.h"

#include <QApplication>
#include <QTest>
#include <QWidget>

void EnsureApplication()
{
    UiCheck::TestApplication("test_ui_properties", true);
}

void PropertiesTest::SetUp()
{
    EnsureApplication();
    ModelTest::SetUp();
    MFCUtil::CResponder::Instance().Reset();
    MFCUtil::CResponder::Instance().SetUnattended(true);
    RegisterItemEditors();
    image.assign(2048, 0);
    CItem::LoadDefinitionFile(&product, "ovl\\Reference.ovl", CItem::GetRoot(), &image);
    root = product.GetRootItem();
    ASSERT_NE(root, nullptr);
    // The settings as loaded are the defaults, and the reference that
    // "modified" compares with, as for a product just made.
    root->Visit([](CItem* item, void*) {
        item->SaveDefault();
        item->SaveRevertValue();
        return true;
    });
}

void PropertiesTest::TearDown()
{
    if (MFCUtil::CCellEdit* editor = MFCUtil::GetCurrentCellEdit())
        editor->CancelEdit();
    // Objects passed to deleteLater() die only when this event is handled, so it is sent by hand
    // while the model still exists.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    MFCUtil::CResponder::Instance().Reset();
    ModelTest::TearDown();
}

CItem& PropertiesTest::At(const char* path)
{
    CItem* item = root->Find(path);
    // GoogleTest's ASSERT macros need a function that returns void, so a wrong path ends the test
    // by an exception instead.
    if (!item)
        throw std::runtime_error(std::string("no item ") + path);
    return *item;
}

void PropertyListFixture::SetUp()
{
    PropertiesTest::SetUp();
    UseList(std::make_unique<CPropertyList>(false, false));
}

void PropertyListFixture::TearDown()
{
    list.reset();
    PropertiesTest::TearDown();
}

void PropertyListFixture::UseList(std::unique_ptr<CPropertyList> replacement)
{
    // The assignment destroys the list held before, so no pointer to it may be kept across this
    // call.
    list = std::move(replacement);
    list->resize(520, 600);
    list->show();
    QApplication::setActiveWindow(list.get());
}

void PropertyListFixture::Show(const char* folder)
{
    list->SetFolder(&At(folder));
}

int PropertyListFixture::RowOf(const char* name)
{
    for (int row = 0; row < list->GetRowCount(); ++row)
        if (list->GetItemObject(row)->GetName() == name)
            return row;
    // This failure does not stop the test: the caller goes on with -1 as the row.
    ADD_FAILURE() << "no row " << name;
    return -1;
}

int PropertiesTest::Beeps() const
{
    return MFCUtil::MessageBeepCount();
}

void ClickAt(QWidget& widget, QPoint point)
{
    QTest::mouseClick(&widget, Qt::LeftButton, Qt::NoModifier, point);
}

void TypeText(QWidget& widget, const char* text)
{
    // A character beyond ASCII comes as a keyboard that has it sends it: a
    // key press that carries the character as its text.
    for (const QChar character : QString::fromUtf8(text))
        if (character.unicode() < 0x80)
            QTest::keyClick(&widget, static_cast<char>(character.unicode()));
        else
            QTest::sendKeyEvent(QTest::Click, &widget, Qt::Key_unknown, QString(character), Qt::NoModifier);
}
