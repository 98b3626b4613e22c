// The insert dialogs: the type choosers and the list of types they open, the
// configuration dialogs after an insertion with another choice taken, the
// source and loudspeaker dialogs with the source's connector counts, the card
// dialogs with their jumper picture, the patch question and the phantom
// source.

#include "Gallery.h"

#include "catalogues/Catalogues.h"
#include "catalogues/Roles.h"
#include "document/ConfigDoc.h"
#include "model/ModelTest.h"
#include "model/items/DefinitionFiles.h"
#include "model/items/Item.h"
#include "model/items/ItemType.h"
#include "model/products/ModelPrompt.h"
#include "model/products/ModelShell.h"
#include "model/products/Product.h"
#include "model/products/SystemState.h"
#include "model/system/CardContainer.h"
#include "model/system/Connection.h"
#include "model/system/Speaker.h"
#include "model/system/SpeakerInsertionRules.h"
#include "model/system/SpeakerType.h"
#include "ui/productspage/insert/ConfigurationDialogs.h"
#include "ui/productspage/insert/InsertCardDialogs.h"
#include "ui/productspage/insert/InsertSourceDialog.h"
#include "ui/productspage/insert/InsertSpeakerDialog.h"
#include "ui/productspage/insert/PatchPhantomDialogs.h"
#include "ui/productspage/insert/TypeChooserDialogs.h"
#include "uiframework/core/Responder.h"
#include "uiframework/core/StandardIds.h"
#include "uiframework/core/WindowUtil.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QRadioButton>

namespace Gallery {

namespace {

// Opens the insert dialogs one after another over small systems built for them and saves a picture
// of each. Show runs a dialog modally, lets an optional step change its controls first, and ends
// it with IDCANCEL; ShowOtherChoice builds on it, while ShowTypeList has its own modal run because
// it saves the list's window instead of the dialog. ShowInsertDialogs sets up the model, creates
// the controller a group of dialogs needs, and calls DestroySystem before the next group. The
// dialogs hold references to that controller or its cards, so they must not be used after that
// call.
void Show(Pictures& pictures, MFCUtil::CDialogBase& dialog, const char* name,
          const std::function<void(QWidget&)>& before = {})
{
    Pictures::WhileModal([&] { return dialog.DoModal(); },
                         [&](QWidget& shown) {
                             // The default step is an empty function, and calling an empty
                             // std::function throws, hence the test.
                             if (before)
                                 before(shown);
                             pictures.Save(shown, name);
                         },
                         MFCUtil::IDCANCEL);
}

// The dialog's list of types, dropped down.
void ShowTypeList(Pictures& pictures, CInsertTypeDialog& dialog, const char* name)
{
    // The widget handed to the callback is ignored: the combo box is reached through the dialog
    // object itself.
    Pictures::WhileModal([&] { return dialog.DoModal(); },
                         [&](QWidget&) {
                             QComboBox* types = dialog.GetTypeCombo();
                             types->showPopup();
                             // Gives the list a chance to be laid out and painted before its
                             // picture is taken.
                             QApplication::processEvents();
                             // An open list is a top-level window of its own and would be absent
                             // from a picture of the dialog, so the window around the view is
                             // saved.
                             pictures.Save(*types->view()->window(), name);
                             types->hidePopup();
                         },
                         MFCUtil::IDCANCEL);
}

// The configuration dialog with its last choice checked (Cancel keeps the
// remembered one).
void ShowOtherChoice(Pictures& pictures, CInsertConfigDialog& dialog, const char* name)
{
    // Checks the last radio button found among the dialog's children, at any depth. click() acts
    // like a user's press, so code that reacts to the choice runs too. A dialog without radio
    // buttons is saved as it opened.
    Show(pictures, dialog, name, [](QWidget& shown) {
        const QList<QRadioButton*> choices = shown.findChildren<QRadioButton*>();
        if (!choices.isEmpty())
            choices.back()->click();
    });
}

// Changes nothing if the identifier belongs to no combo box or the text is not in its list.
void SelectByText(QWidget& dialog, int id, const char* text)
{
    if (auto* combo = qobject_cast<QComboBox*>(MFCUtil::GetDlgItem(&dialog, id))) {
        // findText compares the whole text by default and gives -1 if nothing matches; "CD" alone
        // would not find "CD player".
        const int index = combo->findText(QString::fromLatin1(text));
        if (index >= 0)
            combo->setCurrentIndex(index);
    }
}

}  // namespace

// The groups follow one another in the order empty system, Kalvo, Tavin, Falvo and Istrel, Hovan.
// The controllers are created here directly, since the dialogs are all ended with Cancel.
void ShowInsertDialogs(Pictures& pictures)
{
    // The windows of the sections before may be gone: the model answers as a
    // program without them.
    SetModelShell(nullptr);
    SetModelPrompt(nullptr);
    // An answer scripted there and never taken must not answer a dialog here.
    MFCUtil::CResponder::Instance().Reset();
    MFCUtil::CResponder::Instance().SetUnattended(true);
    BuildCatalogues();
    CItemType::RegisterBuiltInTypes();
    DefinitionFiles::SetDataFolder(ORVANE_OVL_FOLDER);
    CItem::CreateRoot("Products");
    {
        // Lives in an inner block so that the document is destroyed before the root is deleted
        // below.
        CConfigDoc document;
        {
            // These dialogs are shown while the system has no product yet, and the block destroys
            // them before the first controller is created.
            CInsertControllerDialog controller;
            Show(pictures, controller, "insert-controller");
            // Runs the same dialog object a second time, now for its list.
            ShowTypeList(pictures, controller, "insert-type-list");
            CInsertHovanDialog hovan;
            Show(pictures, hovan, "insert-hovan");
            // Gets a type to start with, where the dialog before it is left to its defaults.
            CInsertHovanDialog forTheFamilyRow(nullptr, ProductRoles::Hovan());
            Show(pictures, forTheFamilyRow, "insert-hovan-asked-for");
        }

        // Stays in the system for all dialogs up to the next DestroySystem and must not be used
        // after it.
        CProduct* kalvo = CProduct::Create(ProductRoles::KalvoV3(), false, false);
        {
            CInsertOtherDialog other;
            Show(pictures, other, "insert-other-product");
            CInsertAmplifierDialog amplifier(nullptr);
            Show(pictures, amplifier, "insert-amplifier");
            CInsertOrvaneSourceDialog source;
            Show(pictures, source, "insert-orvane-source");
            CInsertSourceDialog generic;
            Show(pictures, generic, "insert-source");
            CInsertSourceDialog withConnections;
            // Runs before Show takes its picture: the template is chosen, the section opened if it
            // is closed, and the connection list saved on its own. The picture of the whole dialog
            // then shows all of this.
            Show(pictures, withConnections, "insert-source-connections", [&pictures](QWidget& shown) {
                SelectByText(shown, CInsertSourceDialog::IDC_TEMPLATE, "CD player");
                // The callback receives a plain QWidget, so the cast is needed to reach the
                // section. It is toggled only when closed, as a second toggle would hide it again.
                if (auto* advanced = dynamic_cast<CInsertSourceDialog*>(&shown); advanced && !advanced->IsAdvanced())
                    advanced->Toggle();
                pictures.SaveChild<CInsertSourceConnectionList>(shown, "insert-source-connection-list");
            });
            // Leave the section closed for the next run of the program.
            if (withConnections.IsAdvanced())
                withConnections.Toggle();

            CInsertDSPStyleChoiceDialog style(nullptr, "Corra");
            Show(pictures, style, "insert-loudspeaker-tessaro");
        }
        // Covers both a Kalvo that was not created and one without a card container; the card,
        // patch and phantom dialogs are then skipped.
        if (CCardContainer* cards = kalvo ? kalvo->GetCardContainer() : nullptr) {
            // Before the configuration dialogs, whose close fits their set.
            if (CProduct* player = CProduct::Create(CProductType::Find("CDP10"), false, false))
                for (CConnection* connector : player->GetConnections())
                    if (connector->IsOutput() && !connector->IsComms() && cards->CanAddCardFor(connector)) {
                        // Reached for the first output of the player that is not a comms connector
                        // and for which a card can be added. The loop stops after it, since one
                        // connector is enough for the picture.
                        CInsertCardAndConnectDialog connect(*cards, *connector, "The card will be connected to the "
                                                                                "CDP10.");
                        Show(pictures, connect, "insert-card-and-connect");
                        break;
                    }
            CInsertKalvoDialog configuration(*cards);
            Show(pictures, configuration, "insert-kalvo");
            // A fresh dialog over the same cards, so the other choice is made from the state a
            // dialog opens in.
            CInsertKalvoDialog otherChoice(*cards);
            ShowOtherChoice(pictures, otherChoice, "insert-config-other-choice");
            CInsertCardDialog addCard(*cards);
            // Picks the first entry that begins with the card's name, whatever text follows it.
            // Without such an entry the dialog keeps the choice it opened with.
            Show(pictures, addCard, "add-card-jumpers", [](QWidget& shown) {
                if (auto* combo = qobject_cast<QComboBox*>(MFCUtil::GetDlgItem(&shown, CInsertCardDialog::IDC_CARD_TYPE)))
                    for (int index = 0; index < combo->count(); ++index)
                        if (combo->itemText(index).startsWith("AO16")) {
                            combo->setCurrentIndex(index);
                            break;
                        }
            });
            CInsertCardDialog plainCard(*cards);
            // The same search for a card with another name, in a new dialog, so the choice made
            // above does not carry over through its controls.
            Show(pictures, plainCard, "add-card-plain", [](QWidget& shown) {
                if (auto* combo = qobject_cast<QComboBox*>(MFCUtil::GetDlgItem(&shown, CInsertCardDialog::IDC_CARD_TYPE)))
                    for (int index = 0; index < combo->count(); ++index)
                        if (combo->itemText(index).startsWith("DO47")) {
                            combo->setCurrentIndex(index);
                            break;
                        }
            });
            CAddPatchDialog patch;
            Show(pictures, patch, "speaker-comms-connections");
            // The phantom dialog is shown with two sources in use, in entries 0 and 3. Both are
            // filled directly, with no soft keys involved.
            SystemSources()[0] = {true, "CD", kalvo};
            SystemSources()[3] = {true, "TV", kalvo};
            CCreatePhantom phantom(0);
            Show(pictures, phantom, "create-phantom-source");
            // Both entries point to the Kalvo, so they are emptied before DestroySystem takes it
            // away.
            SystemSources()[0] = {};
            SystemSources()[3] = {};
        }
        DestroySystem();

        // Shown over an empty system: the Kalvo has gone and the next controller is created only
        // afterwards.
        CInsertTavinDialog tavin;
        Show(pictures, tavin, "insert-tavin");
        // The loudspeaker dialog over a surround controller with its front pair.
        if (CProduct::Create(ProductRoles::TavinV4(), false, false)) {
            CSpeaker::CreateAt(SpeakerRoles::GenericActive(), CSpeakerType::FrontLeft);
            CSpeaker::CreateAt(SpeakerRoles::GenericActive(), CSpeakerType::FrontRight);
            // Called once the controller and the front pair are in place and before the dialogs
            // are constructed, so that they open on the state of the present system.
            UpdateInsertableSpeakerTypes();
            CInsertSpeakerDialog speaker(CSpeakerType::NoPosition, nullptr);
            Show(pictures, speaker, "insert-speaker");
            // The dialog before it gets neither a position nor a type; this one is given both.
            CInsertSpeakerDialog subwoofer(CSpeakerType::FrontCentre, SpeakerRoles::GenericSubwoofer());
            Show(pictures, subwoofer, "insert-speaker-subwoofer-at-centre");
        }
        DestroySystem();
        // Each round has its own controller, removed at the end of the round, so the second dialog
        // does not meet the first controller.
        for (const auto& [row, name] :
             {std::pair{ProductRoles::Falvo(), "insert-falvo"}, std::pair{ProductRoles::Istrel(), "insert-istrel"}}) {
            if (CProduct* controller = CProduct::Create(row, false, false)) {
                // The row decides the class of the dialog. Falvo takes the other branch and gives
                // two pictures, the second from a new dialog with its last choice checked.
                if (row == ProductRoles::Istrel()) {
                    CInsertIstrelDialog dialog(*controller);
                    Show(pictures, dialog, name);
                } else {
                    CInsertFalvoDialog dialog(*controller);
                    Show(pictures, dialog, name);
                    CInsertFalvoDialog otherChoice(*controller);
                    // The application choice of CInsertApplicationDialog.
                    ShowOtherChoice(pictures, otherChoice, "insert-application-other-choice");
                }
            }
            DestroySystem();
        }
        if (CProduct* hovan = CProduct::Create(ProductRoles::Hovan(), false, false)) {
            CInsertHovanUSBDialog usb(*hovan);
            Show(pictures, usb, "insert-hovan-usb");
        }
        DestroySystem();
    }
    // Undoes the set-up in reverse order, after the document and the Tavin dialog have been
    // destroyed with the block.
    CItem::DeleteRoot();
    CItemType::ClearRegistry();
    DefinitionFiles::SetDataFolder({});
}

}  // namespace Gallery
