#include "shared/uiframework/UiTestApp.h"

#include "uicheck/ActiveReader.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace UiTest {
namespace {

// Two pages as a wizard or setup shows them: the keys on the shown page's
// edit, a button and a list on the hidden page, a list on the shown page.
TEST_F(UiTest, AReaderHearsNoFocusForAWidgetNotShownOrACellWithoutTheKeys)
{
    UiCheck::ActiveReader reader;
    if (!reader.active)
        GTEST_SKIP() << "this platform has no accessibility";
    QTabWidget window;
    auto* shown = new QWidget;
    auto* edit = new QLineEdit(shown);
    auto* shownList = new QTreeWidget(shown);
    shownList->move(0, 40);
    auto* hidden = new QWidget;
    auto* button = new QPushButton(QStringLiteral("New..."), hidden);
    auto* hiddenList = new QTreeWidget(hidden);
    for (QTreeWidget* list : {shownList, hiddenList})
        for (const char* name : {"Front", "Centre"})
            list->addTopLevelItem(new QTreeWidgetItem(QStringList{QString::fromLatin1(name)}));
    window.addTab(shown, QStringLiteral("Shown"));
    window.addTab(hidden, QStringLiteral("Hidden"));
    window.show();
    QApplication::setActiveWindow(&window);
    if (!QTest::qWaitForWindowActive(&window))
        GTEST_SKIP() << "the window cannot be made active here";

    edit->setFocus();
    button->setFocus();
    hiddenList->setCurrentItem(hiddenList->topLevelItem(1));
    shownList->setCurrentItem(shownList->topLevelItem(1));
    EXPECT_EQ(reader.HiddenFocus(), std::vector<std::string>{});

    reader.focus.clear();
    shownList->setFocus();
    shownList->setCurrentItem(shownList->topLevelItem(0));
    ASSERT_FALSE(reader.focus.empty()) << "a list that holds the keys tells of its current row";
    EXPECT_EQ(reader.focus.back().object, shownList);
}

}  // namespace
}  // namespace UiTest
