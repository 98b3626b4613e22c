#include "InsertFixture.h"

#include "catalogues/Catalogues.h"
#include "catalogues/Roles.h"
#include "model/products/Product.h"
#include "model/products/SourceTable.h"
#include "model/products/SystemState.h"
#include "model/system/Connection.h"
#include "model/system/ConnectionType.h"
#include "ui/productspage/insert/InsertSourceDialog.h"
#include "ui/productspage/insert/TypeChooserDialogs.h"
#include "uiframework/core/Responder.h"
#include "uiframework/core/StandardIds.h"
#include "uiframework/core/Text.h"
#include "uiframework/core/WindowUtil.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <bit>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace MFCUtil;

namespace {

constexpr int kAnalogueBit = 0;

class InsertSourceTest : public InsertDialogTest {
protected:
    void SetUp() override
    {
        InsertDialogTest::SetUp();
        controller = Make(ProductRoles::KalvoV4());
        ASSERT_NE(controller, nullptr);
    }
    static CInsertSourceConnectionList* List(QWidget& open)
    {
        return qobject_cast<CInsertSourceConnectionList*>(GetDlgItem(&open, CInsertSourceDialog::IDC_CONNECTIONS));
    }
    static QLineEdit* Legend(QWidget& open)
    {
        return qobject_cast<QLineEdit*>(GetDlgItem(&open, CInsertSourceDialog::IDC_LEGEND));
    }
    // The row of the kind in the list.
    static int RowOf(std::uint32_t kind)
    {
        const auto kinds = CInsertSourceConnectionList::RowKinds();
        return static_cast<int>(std::find(kinds.begin(), kinds.end(), kind) - kinds.begin());
    }
    // Types the text into the count cell by a click and the keyboard.
    static void EditCount(CInsertSourceConnectionList& list, std::uint32_t kind, bool input, const char* text)
    {
        const int row = RowOf(kind);
        const int column = input ? CInsertSourceConnectionList::COLUMN_INPUTS : CInsertSourceConnectionList::COLUMN_OUTPUTS;
        list.scrollTo(list.model()->index(row, column));
        const QRect cell = list.GetCellRect(row, column);
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, cell.center());
        QLineEdit* editor = nullptr;
        for (QLineEdit* edit : list.viewport()->findChildren<QLineEdit*>())
            if (edit->isVisible())
                editor = edit;
        ASSERT_NE(editor, nullptr);
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(editor, text);
        QTest::keyClick(editor, Qt::Key_Return);
    }

    CProduct* controller = nullptr;
};

TEST_F(InsertSourceTest, TheGenericTemplateClearsTheCountsAndOffersNoKey)
{
    CInsertSourceDialog dialog;
    Run(dialog, [&](QWidget& open) {
        QComboBox* templates = Combo(open, CInsertSourceDialog::IDC_TEMPLATE);
        EXPECT_EQ(templates->itemText(0), "<generic>");
        // Every built-in source type that is a template, by its long name.
        int templatesListed = 0;
        for (const CProductType* row : SourceTypes())
            templatesListed += row->HasFlag(0x1000000) ? 0 : 1;
        EXPECT_EQ(templates->count(), 1 + templatesListed);
        // A template with connectors first, then back to the generic one.
        Pick(templates, templates->itemText(1));
        EXPECT_TRUE(List(open)->HasConnectors());
        Pick(templates, "<generic>");
        EXPECT_FALSE(List(open)->HasConnectors());
        EXPECT_EQ(Combo(open, CInsertSourceDialog::IDC_KEY)->currentText(), "<none>");
        EXPECT_EQ(Legend(open)->text(), QString::fromLatin1(CProductType::GetDefault()->GetShortCode()));
        EXPECT_EQ(List(open)->GetRowCount(), 22);
    });
}

TEST_F(InsertSourceTest, ATemplateGivesItsCountsAndKeyAndCountsAreEditedWithinBounds)
{
    const CProductType* row = SourceTypes()[0];
    CInsertSourceDialog dialog;
    ASSERT_EQ(Run(dialog,
                  [&](QWidget& open) {
                      Pick(Combo(open, CInsertSourceDialog::IDC_TEMPLATE), ToQString(row->GetLongName()));
                      CInsertSourceConnectionList& list = *List(open);
                      for (const CConnection* connector : row->GetConnections()) {
                          const int bit = std::countr_zero(connector->GetKind());
                          int expected = 0;
                          for (const CConnection* other : row->GetConnections())
                              expected += other->GetKind() == connector->GetKind() &&
                                          other->IsInput() == connector->IsInput();
                          EXPECT_EQ(list.GetCount(bit, connector->IsInput()), expected);
                      }
                      EXPECT_EQ(Combo(open, CInsertSourceDialog::IDC_KEY)->currentData().value<std::uintptr_t>(),
                                static_cast<std::uintptr_t>(row->GetFreeSourceIndex()));
                      // The advanced section opens for the counts.
                      Click(open, CInsertSourceDialog::IDC_ADVANCED_TOGGLE);
                      EditCount(list, 0x1, false, "3");
                      EXPECT_EQ(list.GetCount(kAnalogueBit, false), 3);
                      EditCount(list, 0x1, true, "40");
                      EXPECT_LE(list.GetCount(kAnalogueBit, true), CInsertSourceConnectionList::kMaxCount);
                      EXPECT_EQ(list.GetCellText(RowOf(0x1), CInsertSourceConnectionList::COLUMN_TYPE),
                                CConnectionType::KindName(0x1));
                      ClickOk(open);
                  }),
              IDOK);
    EXPECT_EQ(dialog.GetChosenTemplate(), row);
    EXPECT_EQ(dialog.GetConnectionList().GetCount(kAnalogueBit, false), 3);
}

TEST_F(InsertSourceTest, NoConnectionsAsksAndCancelKeepsTheDialog)
{
    CInsertSourceDialog dialog;
    int asked = 0;
    const int result = Run(dialog, [&](QWidget& open) {
        Pick(Combo(open, CInsertSourceDialog::IDC_TEMPLATE), "<generic>");
        CResponder::Instance().ScriptResult(IDCANCEL);
        ClickOk(open);
        asked = static_cast<int>(CResponder::Instance().Asked().size());
        EXPECT_TRUE(open.isVisible());
        EXPECT_FALSE(List(open)->HasConnectors());
        CResponder::Instance().ScriptResult(IDOK);
        ClickOk(open);
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_GE(asked, 2);
    bool noConnection = false;
    for (const Question& question : CResponder::Instance().Asked())
        noConnection = noConnection || (question.caption == "No Connection" &&
                                         question.text == "The source you are inserting has no input or output "
                                                          "connections.");
    EXPECT_TRUE(noConnection);
}

TEST_F(InsertSourceTest, AKeyNeedsALegendThatASourceMayHave)
{
    CInsertSourceDialog dialog;
    const int result = Run(dialog, [&](QWidget& open) {
        Pick(Combo(open, CInsertSourceDialog::IDC_TEMPLATE), ToQString(SourceTypes()[0]->GetLongName()));
        QComboBox* keys = Combo(open, CInsertSourceDialog::IDC_KEY);
        Pick(keys, keys->itemText(1));
        Legend(open)->setFocus();
        QTest::keyClick(Legend(open), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(Legend(open), Qt::Key_Delete);
        ClickOk(open);
        EXPECT_TRUE(open.isVisible()) << "an empty legend is refused";
        QTest::keyClicks(Legend(open), "ABCDEFG");
        EXPECT_LE(Legend(open)->text().size(), 5);
        ClickOk(open);
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_FALSE(dialog.GetChosenLegend().empty());
    EXPECT_LE(dialog.GetChosenLegend().size(), 5u);
}

TEST_F(InsertSourceTest, BothSourceDialogsRefuseAnEmptyLegendAndAskBeforeSharingOne)
{
    // The dialogs as the user meets them: the type or template combo, then a
    // key, then the legend typed over the proposed one.
    struct Dialog {
        const char* name;
        std::function<std::unique_ptr<CDialogBase>()> make;
        std::function<Util::String(const CDialogBase&)> legend;
    };
    const Dialog dialogs[] = {
        {"Insert Source", [] { return std::make_unique<CInsertSourceDialog>(); },
         [](const CDialogBase& done) { return static_cast<const CInsertSourceDialog&>(done).GetChosenLegend(); }},
        {"Insert Orvane Source", [] { return std::make_unique<CInsertOrvaneSourceDialog>(); },
         [](const CDialogBase& done) { return static_cast<const CInsertOrvaneSourceDialog&>(done).GetChosenLegend(); }},
    };
    struct Case {
        const char* typed;
        int answer;  // to "Name not Unique"; 0 when it is not asked
        bool closes;
    };
    const Case cases[] = {{"Deck", 0, true}, {"", 0, false}, {"Sat", IDNO, false}, {"Sat", IDYES, true}};
    for (const Dialog& kind : dialogs) {
        for (const Case& each : cases) {
            SCOPED_TRACE(std::string(kind.name) + " \"" + each.typed + "\"");
            CResponder::Instance().Reset();
            CResponder::Instance().SetUnattended(true);
            if (each.answer)
                prompt.Expect("Name not Unique", each.answer);
            std::unique_ptr<CDialogBase> dialog = kind.make();
            bool closed = false;
            const int result = Run(*dialog, [&](QWidget& open) {
                QComboBox* keys = Combo(open, CInsertSourceDialog::IDC_KEY);
                ASSERT_GT(keys->count(), 2);
                Pick(keys, keys->itemText(1));
                // Another key, one the chosen one is not, already has "Sat".
                const int other = static_cast<int>(keys->itemData(2).value<std::uintptr_t>());
                UseKey(other, "Sat");
                QLineEdit* legend = Legend(open);
                ASSERT_TRUE(legend->isEnabled());
                legend->setFocus();
                legend->selectAll();
                QTest::keyClick(legend, Qt::Key_Delete);
                QTest::keyClicks(legend, each.typed);
                ClickOk(open);
                closed = !open.isVisible();
            });
            prompt.ExpectScriptDone();
            EXPECT_EQ(closed, each.closes);
            EXPECT_EQ(result, each.closes ? IDOK : IDCANCEL);
            if (each.closes) {
                EXPECT_EQ(kind.legend(*dialog), each.typed);
            }
            bool toldEmpty = false;
            for (const Question& question : CResponder::Instance().Asked())
                toldEmpty = toldEmpty || question.caption == "Pexil Legend";
            EXPECT_EQ(toldEmpty, !*each.typed);
        }
    }
}

TEST_F(InsertSourceTest, ACountBeyondTheBoundIsRefusedAtOkWithItsMessage)
{
    CInsertSourceDialog dialog;
    bool stayed = false;
    const int result = Run(dialog, [&](QWidget& open) {
        // A count that did not come through the cell editor.
        List(open)->SetCount(kAnalogueBit, true, CInsertSourceConnectionList::kMaxCount + 1);
        ClickOk(open);
        stayed = open.isVisible();
        List(open)->SetCount(kAnalogueBit, true, CInsertSourceConnectionList::kMaxCount);
        ClickOk(open);
    });
    EXPECT_TRUE(stayed);
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(dialog.GetConnectionList().GetCount(kAnalogueBit, true), CInsertSourceConnectionList::kMaxCount);
    std::vector<QString> told;
    for (const Question& question : CResponder::Instance().Asked())
        if (question.kind == Question::Kind::MessageBox)
            told.push_back(question.text);
    EXPECT_EQ(told, std::vector<QString>{ToQString(Util::String::Format(
                        "A source can have at most %d %s input connections.", CInsertSourceConnectionList::kMaxCount,
                        CConnectionType::KindName(0x1).c_str()))});
}

}  // namespace
