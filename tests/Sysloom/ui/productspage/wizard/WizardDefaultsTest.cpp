// The connection wizard finished by the user on whole systems: a source in
// each slot that the Falvo and Grelt controllers' tables fill reaches the
// inputs those tables name, and the Hovan's video switching with a Falvo or a
// Grelt links the switch cards and the product the way the user chose.

#include "../connections/ConnectionsFixture.h"

#include "catalogues/Roles.h"
#include "foundation/Settings.h"
#include "model/products/Product.h"
#include "model/system/Card.h"
#include "model/system/CardContainer.h"
#include "model/system/Connection.h"
#include "ui/productspage/wizard/ConnectPages.h"
#include "ui/productspage/wizard/ConnectSheet.h"
#include "uiframework/core/Responder.h"
#include "uiframework/core/StandardIds.h"
#include "uiframework/core/WindowUtil.h"

#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <utility>
#include <vector>

using MFCUtil::CResponder;

namespace {

class WizardDefaultsTest : public ConnectionsTest {
protected:
    void SetUp() override
    {
        ConnectionsTest::SetUp();
        WinUtil::_CStatic<bool>::Get("Reminder", "ConnectSource", false) = false;
    }
    // A source holding the slot's key, with one output of every kind a
    // default may take.
    CProduct* Source(int slot)
    {
        using namespace ConnectionKind;
        CProduct* source = MakeProduct(0x2000,
                                       {Connector(Analogue, kOutput), Connector(DigitalCoax, kOutput),
                                        Connector(Optical, kOutput), Connector(Composite, kOutput),
                                        Connector(SVideo, kOutput), Connector(Component, kOutput),
                                        Connector(HDMI, kOutput)},
                                       "SRC");
        UseKey(slot, "Source", source);
        return source;
    }
    static void Click(QAbstractButton* button)
    {
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(button->isVisible() && button->isEnabled()) << button->text().toStdString();
        QTest::mouseClick(button, Qt::LeftButton);
    }
    static QPushButton* Button(CConnectSheet& sheet, int id) { return sheet.GetWizardButton(id); }
    // The number of the controller's input of the kinds that the source reaches; -1 for none.
    static int ReachedInput(const CProduct* source, const CProduct* controller, std::uint32_t kinds)
    {
        for (const CConnection* input : controller->GetConnections())
            if (input->IsInput() && (input->GetKind() & kinds) && input->IsConnectedToProduct(source))
                return input->GetConnectorNumber();
        return -1;
    }
};

TEST_F(WizardDefaultsTest, FinishConnectsEverySlotOfAFalvoAndAGreltController)
{
    // The slots the tables fill, with the audio and video inputs they name.
    struct Case {
        int slot;
        int audio, video;
    };
    const Case cases[] = {{2, 3, 2}, {3, 1, 5}, {4, 2, 2}, {5, 5, 6}, {6, 4, 1}, {9, 0, 4}, {11, 6, 3}};
    for (const CProductType* type : {ProductRoles::Falvo(), ProductRoles::Grelt()}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << type->GetCode() << " slot " << c.slot);
            CProduct* controller = Make(type);
            ASSERT_NE(controller, nullptr);
            CProduct* source = Source(c.slot);
            bool finished = false;
            CResponder::Instance().ScriptDialog(MFCUtil::IDCANCEL, [&](QWidget* shown) {
                auto& sheet = dynamic_cast<CConnectSheet&>(*shown);
                ASSERT_EQ(sheet.GetActivePage(), sheet.GetScenarioPage());
                Click(Button(sheet, MFCUtil::ID_WIZFINISH));
                finished = true;
            });
            CConnectSheet sheet(source, c.slot, true, nullptr);
            EXPECT_EQ(sheet.DoModal(), MFCUtil::ID_WIZFINISH);
            EXPECT_TRUE(finished);
            EXPECT_EQ(ReachedInput(source, controller, ConnectionKind::AudioMask), c.audio);
            EXPECT_EQ(ReachedInput(source, controller, ConnectionKind::VideoMask), c.video);
            // The controller's source settings follow the new wiring.
            const CConnection* audio = controller->FindInputConnection(c.slot, ConnectionKind::AudioMask);
            EXPECT_TRUE(audio && audio->IsConnectedToProduct(source));
            EXPECT_TRUE(prompt.asked.empty());
            DestroySystem();
        }
    }
}

TEST_F(WizardDefaultsTest, TheVideoPageSwitchesTheHovansVideoWithAFalvoOrAGrelt)
{
    // A Hovan with both video switch cards; the product holds the "DVD" key.
    // The Hovan choice feeds the product's "V1", "S1" and component inputs
    // from the cards; the product choice feeds the cards from the product.
    const std::pair<int, const char*> choices[] = {{0, "Hovan"}, {1, "the product"}};
    for (const CProductType* type : {ProductRoles::Falvo(), ProductRoles::Grelt()}) {
        for (const auto& [variant, what] : choices) {
            SCOPED_TRACE(testing::Message() << type->GetCode() << " switched by " << what);
            CProduct* hovan = Make(CProductType::Find("HVN12"));
            ASSERT_NE(hovan, nullptr);
            CProduct* product = Make(type);
            ASSERT_NE(product, nullptr);
            UseKey(8, "DVD", product);
            CResponder::Instance().ScriptDialog(MFCUtil::IDCANCEL, [&, variant = variant](QWidget* shown) {
                auto& sheet = dynamic_cast<CConnectSheet&>(*shown);
                ASSERT_EQ(sheet.GetActivePage(), sheet.GetScenarioPage());
                Click(Button(sheet, MFCUtil::ID_WIZNEXT));
                QWidget* page = sheet.GetVideoSwitchingPage();
                ASSERT_EQ(sheet.GetActivePage(), page);
                const int choice = variant == 0 ? CConnectChooseVideoSwitching::IDC_CONTROLLER
                                                : CConnectChooseVideoSwitching::IDC_PRODUCT;
                // On the button's mark: a short label leaves the middle of
                // the row empty.
                auto* option = qobject_cast<QRadioButton*>(MFCUtil::GetDlgItem(page, choice));
                ASSERT_NE(option, nullptr);
                QTest::mouseClick(option, Qt::LeftButton, {}, QPoint(4, option->height() / 2));
                ASSERT_TRUE(option->isChecked());
                Click(Button(sheet, MFCUtil::ID_WIZFINISH));
            });
            CConnectSheet sheet(product, 8, true, nullptr);
            EXPECT_EQ(sheet.DoModal(), MFCUtil::ID_WIZFINISH);

            const CCardContainer& cards = *hovan->GetCardContainer();
            const CCard* compositeS = cards.FindCard(CardRoles::SwitchCompositeS());
            const CCard* component = cards.FindCard(CardRoles::SwitchComponent());
            ASSERT_TRUE(compositeS && component);
            const auto cardSide = static_cast<std::uint32_t>(variant == 0 ? ConnectorFlag::Output : ConnectorFlag::Input);
            const auto productSide =
                static_cast<std::uint32_t>(variant == 0 ? ConnectorFlag::Input : ConnectorFlag::Output);
            const CConnections& own = product->GetConnections();
            const std::pair<CConnection*, CConnection*> pairs[] = {
                {compositeS->GetConnections().Find(ConnectionKind::Composite, cardSide),
                 own.Find(ConnectionKind::Composite, productSide, variant == 0 ? "V1" : "")},
                {compositeS->GetConnections().Find(ConnectionKind::SVideo, cardSide),
                 own.Find(ConnectionKind::SVideo, productSide, variant == 0 ? "S1" : "")},
                {component->GetConnections().Find(ConnectionKind::Component, cardSide),
                 own.Find(ConnectionKind::Component, productSide)},
            };
            for (const auto& [card, socket] : pairs) {
                ASSERT_TRUE(card && socket);
                EXPECT_TRUE(card->IsConnectedTo(socket)) << card->GetFullName() << " " << socket->GetFullName();
            }
            EXPECT_EQ(sheet.IsVideoSwitchedByController(), variant == 0);
            // The audio goes to the Hovan either way.
            EXPECT_NE(ReachedInput(product, hovan, ConnectionKind::AudioMask), -1);
            DestroySystem();
        }
    }
}

}  // namespace
