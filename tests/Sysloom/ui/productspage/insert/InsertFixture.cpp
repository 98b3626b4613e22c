#include "InsertFixture.h"

#include "../DiagramFixture.h"
#include "foundation/Settings.h"
#include "uiframework/core/Responder.h"
#include "uiframework/core/StandardIds.h"
#include "uiframework/core/WindowUtil.h"
#include "uiframework/dialogs/DialogBase.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QTest>

using namespace MFCUtil;

void InsertDialogTest::SetUpTestSuite()
{
    ModelTest::SetUpTestSuite();
    EnsureDiagramApp();
}

void InsertDialogTest::SetUp()
{
    ModelTest::SetUp();
    CResponder::Instance().Reset();
    CResponder::Instance().SetUnattended(true);
    // The remembered answers of every test start from their defaults.
    for (const char* section : {"Options", "Reminder", "Amplifier", "Properties"})
        WinUtil::CStaticObject::ResetSection(section);
    configDoc = std::make_unique<CConfigDoc>();
    SetModelDocument(&document);
}

void InsertDialogTest::TearDown()
{
    DestroySystem();
    configDoc.reset();
    CResponder::Instance().Reset();
    ModelTest::TearDown();
}

int InsertDialogTest::Run(CDialogBase& dialog, const std::function<void(QWidget&)>& act)
{
    CResponder::Instance().ScriptDialog(IDCANCEL, [&act](QWidget* shown) { act(*shown); });
    return dialog.DoModal();
}

void InsertDialogTest::Click(QWidget& dialog, int id)
{
    QWidget* control = GetDlgItem(&dialog, id);
    ASSERT_NE(control, nullptr) << "no control " << id;
    QTest::mouseClick(control, Qt::LeftButton, {}, QPoint(6, control->height() / 2));
}

void InsertDialogTest::Click(QAbstractButton* button)
{
    ASSERT_NE(button, nullptr);
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(6, button->height() / 2));
}

void InsertDialogTest::ClickOk(QWidget& dialog)
{
    Click(dialog, IDOK);
}

QComboBox* InsertDialogTest::Combo(const QWidget& dialog, int id)
{
    return qobject_cast<QComboBox*>(GetDlgItem(&dialog, id));
}

QStringList InsertDialogTest::Entries(const QComboBox* combo)
{
    QStringList entries;
    for (int index = 0; combo && index < combo->count(); ++index)
        entries << combo->itemText(index);
    return entries;
}

void InsertDialogTest::Pick(QComboBox* combo, const QString& text)
{
    ASSERT_NE(combo, nullptr);
    ASSERT_GE(combo->findText(text), 0) << text.toStdString();
    combo->setFocus();
    QTest::keyClick(combo, Qt::Key_Home);
    for (int step = 0; step < combo->count() && combo->currentText() != text; ++step)
        QTest::keyClick(combo, Qt::Key_Down);
    ASSERT_EQ(combo->currentText(), text);
}
