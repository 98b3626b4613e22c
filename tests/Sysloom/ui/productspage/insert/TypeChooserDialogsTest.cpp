#include "InsertFixture.h"

#include "catalogues/Roles.h"
#include "model/products/Product.h"
#include "model/products/SourceKeys.h"
#include "model/products/SystemState.h"
#include "model/system/Speaker.h"
#include "model/system/SpeakerInsertionRules.h"
#include "model/system/SpeakerType.h"
#include "ui/productspage/ProductWindowDialogs.h"
#include "ui/productspage/insert/InsertDialogs.h"
#include "ui/productspage/insert/InsertSpeakerDialog.h"
#include "ui/productspage/insert/TypeChooserDialogs.h"
#include "uiframework/core/Responder.h"
#include "uiframework/core/StandardIds.h"
#include "uiframework/core/WindowUtil.h"
#include "uiframework/core/Text.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace MFCUtil;

namespace {

QStringList Codes(const Util::Vector<const CProductType*>& rows)
{
    QStringList codes;
    for (const CProductType* row : rows)
        codes << QString::fromLatin1(row->GetCode());
    return codes;
}

class TypeChooserTest : public InsertDialogTest {
protected:
    // Every system-remote key held by the product.
    static void HoldAllKeys(CProduct* product)
    {
        for (int key = 0; key < kSourceKeyCount; ++key)
            UseKey(key, "K", product);
    }
};

TEST_F(TypeChooserTest, ControllerChooserOffersTheDocumentsControllersAndHandsTheChosenRowBack)
{
    CInsertControllerDialog dialog;
    QStringList shown;
    ASSERT_EQ(Run(dialog,
                  [&](QWidget& open) {
                      shown = Entries(Combo(open, CInsertTypeDialog::IDC_TYPE));
                      Pick(Combo(open, CInsertTypeDialog::IDC_TYPE), shown.value(2));
                      ClickOk(open);
                  }),
              IDOK);
    // In the order of their codes.
    QStringList sorted = Codes(configDoc->GetControllerTypes());
    sorted.sort(Qt::CaseInsensitive);
    EXPECT_EQ(shown, sorted);
    EXPECT_NE(Codes(configDoc->GetControllerTypes()), sorted) << "the catalogue's own order differs";
    ASSERT_GE(shown.size(), 3);
    for (const CProductType* row : configDoc->GetControllerTypes())
        EXPECT_FALSE(row->GetFlags2() & 0x2) << row->GetCode();
    ASSERT_NE(dialog.GetChosenType(), nullptr);
    EXPECT_EQ(QString::fromLatin1(dialog.GetChosenType()->GetCode()), shown[2]);

    // With a controller in the system there is none to offer.
    Make(ProductRoles::KalvoV4());
    CInsertControllerDialog second;
    ASSERT_EQ(Run(second, [&](QWidget& open) {
                  EXPECT_EQ(Combo(open, CInsertTypeDialog::IDC_TYPE)->count(), 0);
                  ClickOk(open);
              }),
              IDOK);
    EXPECT_EQ(second.GetChosenType(), nullptr);
}

TEST_F(TypeChooserTest, CancelAndEscapeChooseNothing)
{
    RegisterInsertDialogs();
    const ProductWindowDialogs& dialogs = GetProductWindowDialogs();
    for (const auto& end : std::vector<std::function<void(QWidget&)>>{
             [](QWidget& open) { Click(open, IDCANCEL); },
             [](QWidget& open) { QTest::keyClick(&open, Qt::Key_Escape); }}) {
        CResponder::Instance().ScriptDialog(IDOK, [&end](QWidget* open) { end(*open); });
        EXPECT_EQ(dialogs.insertController(nullptr), nullptr);
        Make(ProductRoles::KalvoV4());
        CResponder::Instance().ScriptDialog(IDOK, [&end](QWidget* open) { end(*open); });
        EXPECT_EQ(dialogs.insertOtherProduct(nullptr), nullptr);
        EXPECT_EQ(CResponder::Instance().PendingAnswers(), 0u) << "both dialogs were shown";
        DestroySystem();
    }
    GetProductWindowDialogs() = {};
}

TEST_F(TypeChooserTest, TheHovanChooserOpenedForARowProposesThatRow)
{
    // The family row, which is none of the variants, is listed first; a
    // variant asked for is the one proposed.
    for (const CProductType* asked : {ProductRoles::Hovan(), ProductRoles::FirstHovanVariant()}) {
        SCOPED_TRACE(asked->GetCode());
        CInsertHovanDialog dialog(nullptr, asked);
        QString proposed;
        ASSERT_EQ(Run(dialog,
                      [&](QWidget& open) {
                          proposed = Combo(open, CInsertHovanDialog::IDC_HOVAN_TYPE)->currentText();
                          QTest::keyClick(&open, Qt::Key_Return);
                      }),
                  IDOK);
        EXPECT_EQ(proposed, QString::fromLatin1(asked->GetCode()));
        EXPECT_EQ(dialog.GetChosenType(), asked) << "Enter inserts the row asked for";
    }
}

TEST_F(TypeChooserTest, AnEntryIsFoundByTypingThePartOfItsNameThatTellsItApart)
{
    Make(ProductRoles::TavinV4());
    UpdateInsertableSpeakerTypes();
    struct Case {
        const char* dialog;
        std::function<std::unique_ptr<CDialogBase>()> make;
        int combo;
        const char* typed;
        const char* found;
    };
    const Case cases[] = {
        {"Orvane source", [] { return std::make_unique<CInsertOrvaneSourceDialog>(); }, CInsertTypeDialog::IDC_TYPE,
         "CDP10", "Orvane CDP10 CD player"},
        {"loudspeaker", [] { return std::make_unique<CInsertSpeakerDialog>(CSpeakerType::FrontLeft, nullptr); },
         CInsertSpeakerDialog::IDC_TYPE, "Analogue [passive]", "Analogue [passive]"},
        {"loudspeaker", [] { return std::make_unique<CInsertSpeakerDialog>(CSpeakerType::FrontLeft, nullptr); },
         CInsertSpeakerDialog::IDC_TYPE, "Analogue [active]", "Analogue [active]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.dialog) + " " + c.typed);
        std::unique_ptr<CDialogBase> dialog = c.make();
        QString current;
        bool listOpened = true;
        Run(*dialog, [&](QWidget& open) {
            QComboBox* combo = Combo(open, c.combo);
            ASSERT_NE(combo, nullptr);
            ASSERT_GE(combo->findText(QString::fromLatin1(c.found)), 0) << "offered";
            combo->setFocus();
            QTest::keyClicks(combo, QString::fromLatin1(c.typed));
            current = combo->currentText();
            listOpened = combo->view()->isVisible();
            Click(open, IDCANCEL);
        });
        EXPECT_EQ(current.toStdString(), c.found);
        EXPECT_FALSE(listOpened) << "a space in the name does not open the list";
    }
}

TEST_F(TypeChooserTest, HovanChooserProposesTheTessaroVariant)
{
    CInsertHovanDialog dialog;
    QStringList shown;
    QString current;
    Run(dialog, [&](QWidget& open) {
        QComboBox* combo = Combo(open, CInsertHovanDialog::IDC_HOVAN_TYPE);
        shown = Entries(combo);
        current = combo->currentText();
        ClickOk(open);
    });
    EXPECT_EQ(shown, Codes(configDoc->GetHovanControllerTypes()));
    EXPECT_EQ(current, QString::fromLatin1(ProductRoles::HovanTessaroVariant()->GetCode()));
    EXPECT_EQ(dialog.GetChosenType(), ProductRoles::HovanTessaroVariant());
}

TEST_F(TypeChooserTest, AmplifiersForALoudspeakerAreTheOnesThatCanDriveIt)
{
    Make(ProductRoles::KalvoV4());
    struct Case {
        const CSpeakerType* speaker;
        int position;
        bool dravikOnly;
    } cases[] = {
        {SpeakerRoles::YorrinSubwoofer(), CSpeakerType::FrontCentre, true},
        {CSpeakerType::Find("PTV1"), CSpeakerType::FrontLeft, false},
    };
    for (const Case& c : cases) {
        ASSERT_NE(c.speaker, nullptr);
        CSpeaker* speaker = CSpeaker::CreateAt(c.speaker, c.position);
        ASSERT_NE(speaker, nullptr);
        CInsertAmplifierDialog dialog(speaker);
        QStringList shown;
        Run(dialog, [&](QWidget& open) { shown = Entries(Combo(open, CInsertTypeDialog::IDC_TYPE)); });
        ASSERT_FALSE(shown.isEmpty()) << c.speaker->GetCode();
        for (const QString& entry : shown) {
            const bool dravik = entry.startsWith(QString::fromLatin1(ProductRoles::Dravik()->GetCode()));
            EXPECT_EQ(dravik, c.dravikOnly) << entry.toStdString();
            EXPECT_EQ(entry.endsWith(" [pair]"), false) << "no partner placed: " << entry.toStdString();
        }
        CProduct::Destroy(speaker);
    }

    // A loudspeaker with a partner gets mono amplifiers as pairs.
    CSpeaker* left = CSpeaker::CreateAt(CSpeakerType::Find("PTV1"), CSpeakerType::FrontLeft);
    CSpeaker::CreateAt(CSpeakerType::Find("PTV1"), CSpeakerType::FrontRight);
    CInsertAmplifierDialog paired(left);
    QStringList shown;
    Run(paired, [&](QWidget& open) { shown = Entries(Combo(open, CInsertTypeDialog::IDC_TYPE)); });
    EXPECT_FALSE(shown.filter(" [pair]").isEmpty()) << shown.join(", ").toStdString();
}

TEST_F(TypeChooserTest, AmplifierDialogKeepsTheAutomaticConnectionChoice)
{
    Make(ProductRoles::KalvoV4());
    for (const bool ticked : {false, true}) {
        CInsertAmplifierDialog dialog(nullptr);
        Run(dialog, [&](QWidget& open) {
            auto* box = qobject_cast<QCheckBox*>(GetDlgItem(&open, CInsertAmplifierDialog::IDC_AUTO_CONNECT));
            ASSERT_NE(box, nullptr);
            EXPECT_NE(box->isChecked(), ticked) << "shows the value OK left last time";
            Click(open, CInsertAmplifierDialog::IDC_AUTO_CONNECT);
            ClickOk(open);
        });
        EXPECT_EQ(dialog.GetAutoConnect(), ticked);
    }
}

TEST_F(TypeChooserTest, OrvaneSourceProposesTheNextFreeKeyAndItsLegend)
{
    CProduct* controller = Make(ProductRoles::KalvoV4());
    const Util::Vector<const CProductType*> sources = configDoc->GetSourceTypes();
    const CProductType* row = nullptr;
    for (const CProductType* candidate : sources)
        if (candidate->GetSourceSlot() < kSourceKeyCount - 1) {
            row = candidate;
            break;
        }
    ASSERT_NE(row, nullptr);
    // Its own key is taken: the next one is proposed.
    UseKey(row->GetSourceSlot(), "Own", controller);
    CInsertOrvaneSourceDialog dialog;
    int proposed = -1;
    Run(dialog, [&](QWidget& open) {
        Pick(Combo(open, CInsertTypeDialog::IDC_TYPE), ToQString(row->GetLongName()));
        QComboBox* keys = Combo(open, CInsertOrvaneSourceDialog::IDC_KEY);
        proposed = static_cast<int>(keys->currentData().value<std::uintptr_t>());
        auto* legend = qobject_cast<QLineEdit*>(GetDlgItem(&open, CInsertOrvaneSourceDialog::IDC_LEGEND));
        // The key's own legend, as a source dropped from the resource bar gets.
        EXPECT_EQ(legend->text(), QString::fromLatin1(DefaultSourceLegends[proposed]));
        EXPECT_TRUE(legend->isEnabled());
        EXPECT_EQ(keys->itemText(0), "<none>");
        EXPECT_EQ(keys->count(), kSourceKeyCount);
        ClickOk(open);
    });
    EXPECT_EQ(proposed, row->GetSourceSlot() + 1);
    EXPECT_EQ(dialog.GetChosenType(), row);
    EXPECT_EQ(dialog.GetChosenKey(), proposed);
    EXPECT_EQ(dialog.GetChosenLegend(), DefaultSourceLegends[proposed]);

    // Every key held: only "<none>", and no legend to give.
    HoldAllKeys(controller);
    CInsertOrvaneSourceDialog full;
    Run(full, [&](QWidget& open) {
        EXPECT_EQ(Entries(Combo(open, CInsertOrvaneSourceDialog::IDC_KEY)), QStringList{"<none>"});
        EXPECT_FALSE(GetDlgItem(&open, CInsertOrvaneSourceDialog::IDC_LEGEND)->isEnabled());
    });
}

}  // namespace
