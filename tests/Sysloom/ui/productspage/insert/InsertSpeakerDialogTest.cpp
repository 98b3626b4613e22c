#include "InsertFixture.h"

#include "catalogues/Catalogues.h"
#include "catalogues/Roles.h"
#include "model/items/Item.h"
#include "model/products/ModelPrompt.h"
#include "model/products/Product.h"
#include "model/system/Speaker.h"
#include "model/system/SpeakerPositions.h"
#include "model/system/SpeakerInsertionRules.h"
#include "model/system/SpeakerType.h"
#include "ui/productspage/insert/InsertSpeakerDialog.h"
#include "uiframework/core/StandardIds.h"
#include "uiframework/core/WindowUtil.h"
#include "uicheck/WindowCheck.h"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <vector>

using namespace MFCUtil;
using SP = CSpeakerType::SpeakerPosition;

namespace {

class InsertSpeakerTest : public InsertDialogTest {
protected:
    // A surround controller with its front pair, the insertable types known.
    void MakeSurroundSystem()
    {
        ASSERT_NE(Make(ProductRoles::TavinV4()), nullptr);
        ASSERT_NE(CSpeaker::CreateAt(SpeakerRoles::GenericActive(), SP::FrontLeft), nullptr);
        ASSERT_NE(CSpeaker::CreateAt(SpeakerRoles::GenericActive(), SP::FrontRight), nullptr);
        UpdateInsertableSpeakerTypes();
    }
    static QRadioButton* Radio(QWidget& open, int id) { return qobject_cast<QRadioButton*>(GetDlgItem(&open, id)); }
    // A radio's label as it reads, without its access key's mark.
    static QString Label(QWidget& open, int id) { return Radio(open, id)->text().remove(QLatin1Char('&')); }
    static const CSpeakerType* FirstSubwoofer()
    {
        for (const CProductType* row : CSpeaker::GetSpeakerTypes())
            if (static_cast<const CSpeakerType*>(row)->IsSubwoofer())
                return static_cast<const CSpeakerType*>(row);
        return nullptr;
    }
    static const CSpeakerType* FirstMain()
    {
        for (const CProductType* row : CSpeaker::GetSpeakerTypes())
            if (!static_cast<const CSpeakerType*>(row)->IsSubwoofer())
                return static_cast<const CSpeakerType*>(row);
        return nullptr;
    }
};

TEST_F(InsertSpeakerTest, AMainLoudspeakerAtAGivenPositionNeedsNoQuestion)
{
    Make(ProductRoles::KalvoV4());
    bool shown = false;
    CInsertSpeakerDialog dialog(SP::FrontCentre, SpeakerRoles::GenericActive());
    EXPECT_EQ(Run(dialog, [&](QWidget&) { shown = true; }), IDOK);
    EXPECT_FALSE(shown);
    EXPECT_EQ(dialog.GetPosition(), SP::FrontCentre);
    EXPECT_EQ(dialog.GetSpeakerType(), SpeakerRoles::GenericActive());
}

TEST_F(InsertSpeakerTest, ASubwooferAtAGivenPositionChoosesAmongTheTypesPlaceableThere)
{
    MakeSurroundSystem();
    CInsertSpeakerDialog dialog(SP::FrontCentre, SpeakerRoles::GenericSubwoofer());
    QStringList shown;
    ASSERT_EQ(Run(dialog,
                  [&](QWidget& open) {
                      shown = Entries(Combo(open, CInsertSpeakerDialog::IDC_TYPE));
                      EXPECT_EQ(Combo(open, CInsertSpeakerDialog::IDC_TYPE)->currentText(),
                                QString::fromLatin1(SpeakerRoles::GenericSubwoofer()->GetCode()));
                      EXPECT_TRUE(GetDlgItem(&open, CInsertSpeakerDialog::IDC_LOCATION)->isHidden());
                      ClickOk(open);
                  }),
              IDOK);
    QStringList expected;
    for (const CSpeakerType* row : SpeakerTypes())
        if (row->GetFlags() != 0x4000 && !row->HasFlag(0x100000) && !(row->GetFlags2() & 0x400000) &&
            CanInsertSpeaker(SP::FrontCentre, row, nullptr))
            expected << QString::fromLatin1(row->GetCode());
    EXPECT_EQ(shown, expected);
    EXPECT_EQ(dialog.GetPosition(), SP::FrontCentre);
}

TEST_F(InsertSpeakerTest, SubwooferTypesRelabelThePositionsAndAskForTheCrossover)
{
    MakeSurroundSystem();
    const CSpeakerType* subwoofer = FirstSubwoofer();
    const CSpeakerType* main = FirstMain();
    ASSERT_NE(subwoofer, nullptr);
    ASSERT_NE(main, nullptr);
    CInsertSpeakerDialog dialog(SP::NoPosition, nullptr);
    Run(dialog, [&](QWidget& open) {
        QComboBox* types = Combo(open, CInsertSpeakerDialog::IDC_TYPE);
        Pick(types, QString::fromLatin1(subwoofer->GetCode()));
        EXPECT_EQ(Label(open, 2192), "Mono/Centre/LFE");
        EXPECT_EQ(Label(open, 2195), "Stereo left/right");
        EXPECT_EQ(Label(open, 2202), "Surround");
        EXPECT_TRUE(GetDlgItem(&open, CInsertSpeakerDialog::IDC_WIDTH)->isVisible());
        EXPECT_TRUE(Radio(open, CInsertSpeakerDialog::IDC_NARROW)->isChecked());
        Click(open, CInsertSpeakerDialog::IDC_WIDE);
        EXPECT_FALSE(Radio(open, CInsertSpeakerDialog::IDC_NARROW)->isChecked());

        Pick(types, QString::fromLatin1(main->GetCode()));
        EXPECT_EQ(Label(open, 2192), "Centre");
        EXPECT_EQ(Label(open, 2195), "Side left/right");
        EXPECT_EQ(Label(open, 2202), "Rear centre");
        EXPECT_FALSE(GetDlgItem(&open, CInsertSpeakerDialog::IDC_WIDTH)->isVisible());
    });
}

// Whatever the type, each position shown answers its own Alt+letter, as it did
// before the type changed.
TEST_F(InsertSpeakerTest, EveryPositionShownKeepsAnAccessKeyAfterTheTypeChanges)
{
    MakeSurroundSystem();
    const CSpeakerType* subwoofer = FirstSubwoofer();
    const CSpeakerType* main = FirstMain();
    ASSERT_NE(subwoofer, nullptr);
    ASSERT_NE(main, nullptr);
    CInsertSpeakerDialog dialog(SP::NoPosition, main);
    Run(dialog, [&](QWidget& open) {
        QApplication::setActiveWindow(&open);
        QComboBox* types = Combo(open, CInsertSpeakerDialog::IDC_TYPE);
        for (const CSpeakerType* type : {subwoofer, main}) {
            SCOPED_TRACE(type->GetCode());
            Pick(types, QString::fromLatin1(type->GetCode()));
            EXPECT_TRUE(UiCheck::LooksRight(open));
            int shown = 0;
            for (const auto& entry : CInsertSpeakerDialog::PositionRadios()) {
                QRadioButton* radio = Radio(open, entry.id);
                if (!radio->isVisible())
                    continue;
                ++shown;
                const QString text = radio->text();
                const qsizetype at = text.indexOf(QLatin1Char('&'));
                ASSERT_GE(at, 0) << text.toStdString() << " has no access key";
                QTest::keyClick(&open, text.at(at + 1).toLatin1(), Qt::AltModifier);
                // The key moves the focus at once; the click follows it.
                EXPECT_EQ(QApplication::focusWidget(), radio) << text.toStdString();
                EXPECT_TRUE(QTest::qWaitFor([radio] { return radio->isChecked(); })) << text.toStdString();
            }
            EXPECT_GT(shown, 0);
        }
    });
}

TEST_F(InsertSpeakerTest, OnlyPlaceablePositionsAreShownThreeToARow)
{
    MakeSurroundSystem();
    ASSERT_FALSE(CSpeaker::GetSpeakerTypes().empty());
    for (const CProductType* row : CSpeaker::GetSpeakerTypes()) {
        const auto* type = static_cast<const CSpeakerType*>(row);
        CInsertSpeakerDialog dialog(SP::NoPosition, type);
        int shownRadios = 0;
        int expected = 0;
        int checkedPosition = -1;
        const int result = Run(dialog, [&](QWidget& open) {
            for (const auto& entry : CInsertSpeakerDialog::PositionRadios()) {
                const bool placeable = CanInsertSpeaker(entry.position, type, nullptr);
                expected += placeable ? 1 : 0;
                EXPECT_EQ(Radio(open, entry.id)->isVisible(), placeable) << type->GetCode() << " " << entry.text;
                shownRadios += Radio(open, entry.id)->isVisible() ? 1 : 0;
            }
            EXPECT_EQ(dialog.GetPositionRows(), (shownRadios + 2) / 3);
            // The first shown position is proposed; OK takes it.
            for (const auto& entry : CInsertSpeakerDialog::PositionRadios())
                if (Radio(open, entry.id)->isVisible()) {
                    EXPECT_TRUE(Radio(open, entry.id)->isChecked());
                    checkedPosition = entry.position;
                    break;
                }
            ClickOk(open);
        });
        if (expected == 0) {
            EXPECT_EQ(result, IDCANCEL) << type->GetCode();
            continue;
        }
        EXPECT_EQ(result, IDOK);
        EXPECT_EQ(dialog.GetPosition(), checkedPosition);
        EXPECT_EQ(dialog.GetSpeakerType(), type);
    }
}

TEST_F(InsertSpeakerTest, ASystemWithoutSurroundOutputsTakesTheFrontPair)
{
    // The first product neither drives surround loudspeakers nor has outputs.
    CProduct* first = Make(CProductType::Find("CDP10"));
    ASSERT_NE(first, nullptr);
    ASSERT_FALSE(first->HasTypeFlag(0x20000));
    ASSERT_FALSE(first->GetRootItem() && first->GetRootItem()->Find("Outputs"));
    bool shown = false;
    CInsertSpeakerDialog dialog(SP::RearCentre, SpeakerRoles::GenericActive());
    EXPECT_EQ(Run(dialog, [&](QWidget&) { shown = true; }), IDOK);
    EXPECT_FALSE(shown);
    EXPECT_EQ(dialog.GetPosition(), SP::FrontLeft);
}

TEST_F(InsertSpeakerTest, InsertPlacesOneOrAPairAndSetsTheSubwoofersCrossover)
{
    MakeSurroundSystem();
    struct Case {
        const char* name;
        int position;
        bool subwoofer;
        bool wide;  // the subwoofer's answer
        bool pair;
    };
    const Case cases[] = {
        {"main at the centre", SP::FrontCentre, false, false, false},
        {"main pair at the rear", SP::RearLeft, false, false, true},
        {"subwoofer at the centre, wide", SP::FrontCentre, true, true, false},
        {"subwoofer pair at the sides, narrow", SP::SideLeft, true, false, true},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        const CSpeakerType* type = each.subwoofer ? SpeakerRoles::GenericSubwoofer() : SpeakerRoles::GenericActive();
        ASSERT_TRUE(CanInsertSpeaker(each.position, type, nullptr));
        CInsertSpeakerDialog dialog(each.position, type);
        ASSERT_EQ(Run(dialog,
                      [&](QWidget& open) {
                          Click(open, each.wide ? CInsertSpeakerDialog::IDC_WIDE : CInsertSpeakerDialog::IDC_NARROW);
                          ClickOk(open);
                      }),
                  IDOK);
        // The front pair is not wired: a single loudspeaker says so.
        if (!each.pair)
            prompt.Expect("Could not Connect Speakers", IDOK);
        CSpeaker* speaker = dialog.Insert();
        prompt.ExpectScriptDone();
        ASSERT_NE(speaker, nullptr);
        const auto placedAt = [&](int position) {
            return each.subwoofer ? CSpeaker::GetSubwooferAt(position) : CSpeaker::GetSpeakerAt(position);
        };
        EXPECT_EQ(placedAt(each.position), speaker);
        std::vector<const CSpeaker*> placed{speaker};
        if (each.pair) {
            ASSERT_NE(speaker->GetPartner(), nullptr);
            EXPECT_EQ(placedAt(GetMirrorPosition(each.position)), speaker->GetPartner());
            placed.push_back(speaker->GetPartner());
        } else {
            EXPECT_EQ(speaker->GetPartner(), nullptr);
        }
        if (!each.subwoofer)
            continue;
        for (const CSpeaker* subwoofer : placed) {
            CItem* outputs = subwoofer->GetOutputItem();
            CItem* width = outputs ? outputs->Find("Width") : nullptr;
            ASSERT_NE(width, nullptr) << "the controller keeps the subwoofer's crossover";
            EXPECT_EQ(width->GetValue(), each.wide ? 1 : 0);
        }
    }
}

TEST_F(InsertSpeakerTest, TheTessaroQuestionNamesTheTypeAndAnswersYesOrNo)
{
    for (const auto& [button, result] : {std::pair{"&Yes", IDOK}, std::pair{"&No", IDCANCEL}}) {
        CInsertDSPStyleChoiceDialog dialog(nullptr, "Corra");
        QString text;
        EXPECT_EQ(Run(dialog,
                      [&, button = button](QWidget& open) {
                          text = WindowText(GetDlgItem(&open, CInsertDSPStyleChoiceDialog::IDC_QUESTION));
                          for (QPushButton* push : open.findChildren<QPushButton*>())
                              if (push->text() == button)
                                  QTest::mouseClick(push, Qt::LeftButton);
                      }),
                  result);
        EXPECT_EQ(text, "Do the Corra loudspeaker(s) have a Tessaro connection?");
        EXPECT_EQ(dialog.windowTitle(), "Insert Loudspeaker");
    }
}

}  // namespace
