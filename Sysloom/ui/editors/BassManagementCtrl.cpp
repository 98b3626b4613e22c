// The bass management page: its controls, the page interface, entering and
// leaving.

#include "ui/editors/BassManagementCtrl.h"

#include "document/ConfigDoc.h"
#include "model/items/Item.h"
#include "model/items/ItemType.h"
#include "model/products/Product.h"
#include "model/system/BassConfig.h"
#include "model/system/Speaker.h"
#include "ui/editors/BassFlow.h"
#include "ui/editors/BassManagementList.h"
#include "ui/properties/ItemEdit.h"
#include "uiframework/core/StandardIds.h"
#include "uiframework/core/Text.h"
#include "uiframework/core/WindowUtil.h"
#include "model/products/ProgramSettings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QVBoxLayout>


using namespace MFCUtil;
using SP = CSpeakerType;

namespace {

struct KindControls {
    const char* caption;
    int combo;
    const char* tooltip;
};

// Indexed by kind, so the entries must keep the order fronts, centre, sides, rears; the page's
// grids are laid out by the same numbers.
const KindControls kKinds[CBassManagementCtrl::KIND_COUNT] = {
    {"Fronts:", CBassManagementCtrl::IDC_FRONTS,
     "Specify that the front left and right speakers should be used for full range reproduction (large) or that large "
     "speakers/subwoofers should play the bass (small)."},
    {"Centre:", CBassManagementCtrl::IDC_CENTRE,
     "Specify that the centre speaker should be used for full range reproduction (large) or that large "
     "speakers/subwoofers should play the bass (small)."},
    {"Sides:", CBassManagementCtrl::IDC_SIDES,
     "Specify that the side speakers should be used for full range reproduction (large) or that large "
     "speakers/subwoofers should play the bass (small)."},
    {"Rears:", CBassManagementCtrl::IDC_REARS,
     "Specify that the rear speakers should be used for full range reproduction (large) or that large "
     "speakers/subwoofers should play the bass (small)."},
};

struct RadioControls {
    const char* caption;
    const char* tooltip;
};

// Indexed by the option number that the configuration is given, not by the place on the page.
const RadioControls kRadios[5] = {
    {"None", "Use no subwoofers in this layout."},
    {"Front only", "Use the front subwoofer. You can change the role of the front subwoofer by choosing between Centre "
                   "and Mono and (except for Logic preset) LFE options."},
    {"Left and right", "Use left and right subwoofers."},
    {"Front and rear", "Use front and rear subwoofers. You can change the role of the front subwoofer by choosing "
                       "between Centre and Mono options."},
    {"Left, centre and right", "Use all three subwoofers. The front subwoofer will carry the centre channel."},
};

// The radio buttons from the top: the order in which they stack.
constexpr int kRadioDisplayOrder[5] = {4, 2, 3, 1, 0};

// These names are looked up in the controller's items and indexed by layout: music, logic, then
// 5.1. A changed word would leave its item unfound and its control without a value.
const char* const kCrossoverItems[3] = {"Crossover (Music)", "Crossover (Logic)", "Crossover (5.1)"};
// Logic has no low-pass filter, and the null entry keeps the other two at their layout's index.
const char* const kLfeItems[3] = {"LFE LPF music", nullptr, "LFE LPF 5.1"};

}  // namespace

// The list is created for the printing base and then fetched back from it, so that the page and
// the base work with the same object.
CBassManagementCtrl::CBassManagementCtrl(CProduct& controller, QWidget* parent)
    : CDialogBase(IDD, parent),
      CPrintingDelegatedToList(new CBassManagementList),
      CPropertyPageInfo(this, &controller),
      controller(controller),
      list(static_cast<CBassManagementList*>(GetPrintedList())),
      bassFlowSetting(ProgramSettings::BassFlow())
{
    // The list serves printing only. It becomes a child of the page but stays hidden and without
    // size, so it takes no room among the controls.
    list->setParent(this);
    list->setAccessibleName(QStringLiteral("Bass management"));
    list->resize(0, 0);
    list->hide();
    LookUpItems();
    BuildControls();
}

CBassManagementCtrl::~CBassManagementCtrl() = default;

// Finds the items that the page edits. A missing branch or item gives a null pointer instead of an
// error, and the later code reads null as a setting this controller does not have.
void CBassManagementCtrl::LookUpItems()
{
    CItem* root = controller.GetRootItem();
    CItem* outputs = root ? root->Find("Outputs") : nullptr;
    for (int layout = 0; layout < 3; ++layout) {
        crossoverItems[static_cast<std::size_t>(layout)] = outputs ? outputs->Find(kCrossoverItems[layout]) : nullptr;
        lfeItems[static_cast<std::size_t>(layout)] =
            outputs && kLfeItems[layout] ? outputs->Find(kLfeItems[layout]) : nullptr;
        // The printed list gets the same pointers, so that it prints the values the page edits.
        list->crossoverItems[layout] = crossoverItems[static_cast<std::size_t>(layout)];
        list->lfeItems[layout] = lfeItems[static_cast<std::size_t>(layout)];
    }
    // The two THX settings hang under the product's own item, not under the root's "Outputs".
    CItem* settings = controller.GetItem();
    boundaryItem = settings ? settings->Find("Boundary gain compensation") : nullptr;
    thxItem = settings ? settings->Find("THX Ultra II") : nullptr;
}

QWidget* CBassManagementCtrl::MakeEditorSlot(int id)
{
    // The editor takes the placeholder's place inside a slot of fixed size.
    auto* slot = new QWidget(this);
    slot->setFixedSize(120, 24);
    auto* placeholder = new QWidget(slot);
    placeholder->setGeometry(0, 0, 120, 24);
    // The id given here is the one that PlaceEditor passes on with the slot, and the one by which
    // the finished editor is found later.
    SetControlId(placeholder, id);
    return slot;
}

// Returns the widget that now stands in the page: the editor if it could be moved, otherwise the
// slot. The caller must store the result over its old pointer, because the slot is deleted when
// the editor moves.
QWidget* CBassManagementCtrl::TieToLabel(QLabel& label, QWidget* slot, int id)
{
    // A reader ties a box to the label beside it (its "labelled by") only
    // when the two share a parent: the editor leaves its slot for the slot's
    // place in the page, at the slot's size. The placeholder it replaced may
    // still wait in the slot for its deletion.
    QWidget* box = nullptr;
    for (QWidget* child : slot->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        // A waiting placeholder bears the same id but, being a plain widget, takes no focus; that
        // is how the two are told apart.
        if (GetControlId(child) == id && child->focusPolicy() != Qt::NoFocus)
            box = child;
        else if (GetControlId(child) != id)
            return slot;  // an editor of several windows stays whole in its slot
    }
    if (!box)
        return slot;
    const QSize size = slot->size();
    // The editor has to leave the slot first, as deleting the slot deletes the children still in
    // it.
    box->setParent(this);
    box->setFixedSize(size);
    // The search goes down into nested layouts, which is needed because the slot sits in the
    // filter grid inside the page's columns. The layout item that comes back belongs to the
    // caller, hence the delete.
    delete layout()->replaceWidget(slot, box);
    delete slot;
    label.setBuddy(box);
    // Changing the parent hides a widget, so it has to be shown again.
    box->show();
    return box;
}

// The item's own type decides the editor. Without an item the type is looked up by name, so an
// editor can still be made, with no text in it. Null comes back when the type is not known, and
// callers test for it.
IItemEditor* CBassManagementCtrl::PlaceEditor(QWidget* slot, int id, const char* typeName, CItem* item)
{
    const CItemType* type = item ? item->GetType() : CItemType::Find(typeName);
    if (!type)
        return nullptr;
    ItemEditorParent parent(*slot);
    return CItemType::CreateEditorInDialog(parent, type, id, item ? item->GetText().c_str() : nullptr);
}

// Creates the controls once and connects them; their values come later, when a tab is shown. The
// editors for the two filters are not made here: only their slots are, and OnInitDialog fills
// these.
void CBassManagementCtrl::BuildControls()
{
    setWindowTitle(QStringLiteral("Bass management"));
    tabs = new QTabBar(this);
    SetControlId(tabs, IDC_TABS);
    // One tab is added per layout in the layouts' own order, because the tab's index is used as
    // the layout number throughout the page.
    for (int layout = 0; layout < CBassConfig::kLayoutCount; ++layout)
        tabs->addTab(QString::fromLatin1(CBassConfig::GetLayoutName(layout)));

    // The main and surround loudspeakers: a size choice and its explanation.
    auto* mainGroup = new QGroupBox(QStringLiteral("Main speakers"), this);
    surroundGroup = new QGroupBox(QStringLiteral("Surround speakers"), this);
    auto* mainLayout = new QGridLayout(mainGroup);
    auto* surroundLayout = new QGridLayout(surroundGroup);
    for (int kind = 0; kind < KIND_COUNT; ++kind) {
        QGridLayout* grid = kind < SIDES ? mainLayout : surroundLayout;
        QWidget* group = kind < SIDES ? static_cast<QWidget*>(mainGroup) : surroundGroup;
        // Each kind takes two grid rows, the second for its explanation: fronts and sides start at
        // row 0 of their group, centre and rears at row 2.
        const int row = 2 * (kind % 2);
        auto* label = new QLabel(QString::fromLatin1(kKinds[kind].caption), group);
        auto* combo = new QComboBox(group);
        SetControlId(combo, kKinds[kind].combo);
        // Refilled as the loudspeakers change: each filling is measured.
        combo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
        combo->setToolTip(QString::fromLatin1(kKinds[kind].tooltip));
        label->setBuddy(combo);
        auto* text = new QLabel(group);
        text->setWordWrap(true);
        // Room for two lines is kept even when the text is short or empty, so that the controls
        // below do not jump as it changes.
        text->setMinimumHeight(2 * text->fontMetrics().height());
        text->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        grid->addWidget(label, row, 0);
        grid->addWidget(combo, row, 1);
        grid->addWidget(text, row + 1, 0, 1, 3);
        grid->setColumnStretch(2, 1);
        sizeLabels[static_cast<std::size_t>(kind)] = label;
        sizeCombos[static_cast<std::size_t>(kind)] = combo;
        explanations[static_cast<std::size_t>(kind)] = text;
        // This signal comes only from a choice by the user, so filling or setting the combo from
        // code does not come back here. The kind is captured by value, since the loop variable is
        // gone when the signal arrives.
        connect(combo, &QComboBox::activated, this, [this, kind] { OnSizeChanged(static_cast<Kind>(kind)); });
    }
    // Sides and rears have the same two sizes throughout and are filled once; the choices for
    // fronts and centre are not set here.
    for (Kind kind : {SIDES, REARS})
        FillCombo(*sizeCombos[kind], {{"Small", 0}, {"Large", 1}});

    // The subwoofers.
    auto* subwooferGroup = new QGroupBox(QStringLiteral("Subwoofers"), this);
    auto* subwooferLayout = new QVBoxLayout(subwooferGroup);
    for (int option = 0; option < 5; ++option) {
        auto* radio = new QRadioButton(QString::fromLatin1(kRadios[option].caption), subwooferGroup);
        // The five ids must be consecutive, starting at the one for "None".
        SetControlId(radio, IDC_SUBWOOFER_NONE + option);
        radio->setToolTip(QString::fromLatin1(kRadios[option].tooltip));
        radios[static_cast<std::size_t>(option)] = radio;
        connect(radio, &QRadioButton::clicked, this, [this, option] { OnSubwooferClicked(option); });
    }
    // The buttons were created in option order, which also sets their index; only their order on
    // the page differs.
    for (int option : kRadioDisplayOrder)
        subwooferLayout->addWidget(radios[static_cast<std::size_t>(option)]);
    noSubwoofers = new QLabel(QStringLiteral("No subwoofers are used in this layout"), subwooferGroup);
    SetControlId(noSubwoofers, IDC_NO_SUBWOOFERS);
    subwooferLayout->addWidget(noSubwoofers);
    auto* roleRow = new QHBoxLayout;
    roleLabel = new QLabel(QStringLiteral("Front subwoofer:"), subwooferGroup);
    roleCombo = new QComboBox(subwooferGroup);
    SetControlId(roleCombo, IDC_ROLE);
    roleCombo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    roleCombo->setToolTip(
        QStringLiteral("Specify how the subwoofer should be used when the front speakers are large and the centre "
                       "speaker small."));
    roleLabel->setBuddy(roleCombo);
    roleRow->addWidget(roleLabel);
    roleRow->addWidget(roleCombo, 1);
    subwooferLayout->addLayout(roleRow);
    connect(roleCombo, &QComboBox::activated, this, [this] { TakeUserChanges(); });

    // Crossover and LFE low-pass filter, in the item types' own editors.
    auto* filterLayout = new QGridLayout;
    crossoverLabel = new QLabel(QStringLiteral("Crossover:"), this);
    crossoverSlot = MakeEditorSlot(IDC_CROSSOVER);
    lfeLabel = new QLabel(QStringLiteral("LFE low pass filter:"), this);
    lfeSlot = MakeEditorSlot(IDC_LFE);
    auto* reset = new QPushButton(QStringLiteral("Reset"), this);
    // The Reset and THX Defaults buttons have no connection here; OnCommand handles them by their
    // ids.
    SetControlId(reset, IDC_RESET);
    reset->setToolTip(QStringLiteral("Set crossovers to 80 Hz in all layouts and low pass filters to Flat/120 Hz."));
    filterLayout->addWidget(crossoverLabel, 0, 0);
    filterLayout->addWidget(crossoverSlot, 0, 1);
    filterLayout->addWidget(lfeLabel, 1, 0);
    filterLayout->addWidget(lfeSlot, 1, 1);
    filterLayout->addWidget(reset, 0, 2);
    filterLayout->setColumnStretch(3, 1);

    // THX.
    thxGroup = new QGroupBox(QStringLiteral("THX settings"), this);
    auto* thxLayout = new QVBoxLayout(thxGroup);
    thxBox = new QCheckBox(QStringLiteral("All subwoofers are THX Ultra2 approved, or flat to 20 Hz"), thxGroup);
    SetControlId(thxBox, IDC_THX_ULTRA);
    thxBox->setToolTip(thxBox->text());
    boundaryBox = new QCheckBox(QStringLiteral("Boundary gain compensation"), thxGroup);
    SetControlId(boundaryBox, IDC_BOUNDARY_GAIN);
    boundaryBox->setToolTip(
        QStringLiteral("Compensate for the excess bass that can be generated by poorly positioned subwoofers, or by "
                       "the listening position close to a wall."));
    thxDefaults = new QPushButton(QStringLiteral("THX Defaults"), thxGroup);
    SetControlId(thxDefaults, IDC_THX_DEFAULTS);
    thxDefaults->setToolTip(QStringLiteral("Use THX crossover and low pass filter values (80 Hz) for all layouts"));
    thxLayout->addWidget(thxBox);
    thxLayout->addWidget(boundaryBox);
    thxLayout->addWidget(thxDefaults);
    connect(thxBox, &QCheckBox::clicked, this, [this] { OnThxClicked(); });
    connect(boundaryBox, &QCheckBox::clicked, this, [this] { OnBoundaryClicked(); });

    // The bass flow diagram and its material.
    flow = new CWndBassFlow(this);
    SetControlId(flow, IDC_FLOW);
    flow->setFixedSize(200, 230);
    displayFlow = new QCheckBox(QStringLiteral("Display bass flow"), this);
    SetControlId(displayFlow, IDC_DISPLAY_FLOW);
    displayFlow->setToolTip(QStringLiteral("Display a representation of the transfer of bass between speakers."));
    multichannel = new QRadioButton(QStringLiteral("Multichannel"), this);
    SetControlId(multichannel, IDC_MULTICHANNEL);
    multichannel->setToolTip(QStringLiteral("Display bass flow for multichannel material."));
    twoChannel = new QRadioButton(QStringLiteral("2-channel"), this);
    SetControlId(twoChannel, IDC_TWO_CHANNEL);
    twoChannel->setToolTip(QStringLiteral("Display bass flow for 2-channel material."));
    // The diagram's mode depends on all three buttons together, so each of them has the whole mode
    // worked out anew. The list's type is spelled out because the buttons differ in class.
    for (QAbstractButton* button : std::initializer_list<QAbstractButton*>{displayFlow, multichannel, twoChannel})
        connect(button, &QAbstractButton::clicked, this, [this] { UpdateFlowMode(); });

    auto* left = new QVBoxLayout;
    left->addWidget(mainGroup);
    left->addWidget(surroundGroup);
    left->addLayout(filterLayout);
    left->addStretch(1);
    auto* middle = new QVBoxLayout;
    middle->addWidget(subwooferGroup);
    middle->addWidget(thxGroup);
    middle->addStretch(1);
    auto* right = new QVBoxLayout;
    right->addWidget(flow);
    right->addWidget(displayFlow);
    auto* material = new QHBoxLayout;
    material->addWidget(multichannel);
    material->addWidget(twoChannel);
    material->addStretch(1);
    right->addLayout(material);
    right->addStretch(1);
    auto* columns = new QHBoxLayout;
    columns->addLayout(left, 3);
    columns->addLayout(middle, 2);
    columns->addLayout(right, 2);
    // This makes it the page's own layout, the one TieToLabel later searches for a slot.
    auto* page = new QVBoxLayout(this);
    page->addWidget(tabs);
    page->addLayout(columns, 1);

    // What the user changed on the tab left is taken before the new tab shows.
    connect(tabs, &QTabBar::currentChanged, this, [this] {
        // When the signal arrives the new index is already current, so the exchange stores the
        // controls under shownLayout, the tab being left, and then shows the new one. The
        // connection is made after the tabs are added, because adding the first one already
        // changes the current index.
        if (!updating)
            TakeUserChanges();
    });
}

// Finishes what the constructor could not: it makes the filter editors, moves them beside their
// labels and connects them, in that order. Controls without an item behind them are hidden.
bool CBassManagementCtrl::OnInitDialog()
{
    CDialogBase::OnInitDialog();
    thxBox->setVisible(thxItem != nullptr);
    // The music item supplies the type and a first text; the same editor serves the other layouts,
    // whose values are put in when their tab is shown.
    crossoverEditor = PlaceEditor(crossoverSlot, IDC_CROSSOVER, "Crossover", crossoverItems[0]);
    lfeEditor = PlaceEditor(lfeSlot, IDC_LFE, "LFE low-pass", lfeItems[0]);
    // The results replace the old slot pointers, which may be dangling after the call.
    crossoverSlot = TieToLabel(*crossoverLabel, crossoverSlot, IDC_CROSSOVER);
    lfeSlot = TieToLabel(*lfeLabel, lfeSlot, IDC_LFE);
    // A filter chosen reaches its item at once: the document is modified now,
    // and a save or a close finds what the editor shows.
    CommitOnChange(IDC_CROSSOVER, [this] { TakeUserChanges(); });
    CommitOnChange(IDC_LFE, [this] { TakeUserChanges(); });
    // A missing item leaves its control out.
    const bool anyCrossover = crossoverItems[0] || crossoverItems[1] || crossoverItems[2];
    crossoverLabel->setVisible(anyCrossover && crossoverEditor);
    crossoverSlot->setVisible(anyCrossover && crossoverEditor);
    boundaryBox->setVisible(boundaryItem != nullptr);
    // Setting the buttons from code raises no click, so the diagram's mode has to be worked out
    // explicitly below.
    displayFlow->setChecked(bassFlowSetting != 0);
    multichannel->setChecked(true);
    UpdateFlowMode();
    return true;
}

// Connects the commit to whichever signal the control's class gives when the user has finished a
// change. The editor's class depends on the item's type, so it is found out here. Without a
// control of that id nothing is connected.
void CBassManagementCtrl::CommitOnChange(int id, const std::function<void()>& commit)
{
    QWidget* control = GetDlgItem(this, id);
    // The commit is copied into the handler, because the reference passed in does not outlive this
    // call. It is held back while the page is filling its own controls.
    auto run = [this, commit] {
        if (!updating)
            commit();
    };
    if (auto* combo = qobject_cast<QComboBox*>(control))
        connect(combo, &QComboBox::activated, this, run);
    else if (auto* edit = qobject_cast<QLineEdit*>(control))
        connect(edit, &QLineEdit::editingFinished, this, run);
    else if (auto* box = qobject_cast<QAbstractButton*>(control))
        connect(box, &QAbstractButton::clicked, this, run);
}

void CBassManagementCtrl::DoDataExchange(MFCUtil::CDataExchange* exchange)
{
    CDialogBase::DoDataExchange(exchange);
    // Shown once the page has its editors (entering it shows it first).
    if (!initialised)
        return;
    if (exchange->saveAndValidate) {
        // The controls belong to the layout last shown, which differs from the current tab while
        // the user is switching: going from tab 0 to tab 2, they are stored under 0 and only then
        // is 2 shown.
        ApplyControls(shownLayout, exchange);
        WriteLayouts();
    } else {
        ShowTab(GetCurrentLayout());
    }
}

// Stores the controls and then shows the page again from the stored values, so that choices which
// depend on each other agree. If storing fails nothing is shown again, and the user's entry stays
// in place to be corrected.
void CBassManagementCtrl::TakeUserChanges()
{
    // A page over the document's data shows it again as it saves.
    if (UpdateData(true) && !ShowsOwnedData())
        UpdateData(false);
}

Util::String CBassManagementCtrl::GetTitle() const
{
    return Title();
}

Util::String CBassManagementCtrl::Title()
{
    return "Bass management";
}

Util::String CBassManagementCtrl::GetInfoText() const
{
    return InfoText();
}

Util::String CBassManagementCtrl::InfoText()
{
    return "This page shows bass management options. The tabs contain settings that can be chosen separately for each "
           "layout.";
}

// Safe to use as an index: before the tabs exist, or with no tab selected (index -1), it answers
// 0.
int CBassManagementCtrl::GetCurrentLayout() const
{
    return tabs ? std::max(0, tabs->currentIndex()) : 0;
}

// Brings the page into line with the speakers now registered, which may have changed since the
// last visit. The editors come first, then the availability of the controls, and the values last,
// once the right controls are there.
bool CBassManagementCtrl::OnEnter(int)
{
    SetDone(true);
    InitDialog();
    list->Refresh();
    const bool rears = HasRearSpeakers();
    const bool sides = HasSideSpeakers();
    // Missing rears or sides leave their controls visible but disabled, while those of a missing
    // centre are hidden further down.
    for (QWidget* control : {sizeLabels[REARS], static_cast<QWidget*>(sizeCombos[REARS]),
                             static_cast<QWidget*>(explanations[REARS])})
        control->setEnabled(rears);
    for (QWidget* control : {sizeLabels[SIDES], static_cast<QWidget*>(sizeCombos[SIDES]),
                             static_cast<QWidget*>(explanations[SIDES])})
        control->setEnabled(sides);
    // A disabled group disables its children whatever their own state, so it must stay enabled
    // while either kind is present.
    surroundGroup->setEnabled(rears || sides);
    const bool centre = CSpeaker::GetSpeakerAt(SP::FrontCentre) != nullptr;
    for (QWidget* control : {sizeLabels[CENTRE], static_cast<QWidget*>(sizeCombos[CENTRE]),
                             static_cast<QWidget*>(explanations[CENTRE])})
        control->setVisible(centre);
    // The buttons start hidden, and the next call brings back those that the subwoofers allow.
    for (QRadioButton* radio : radios)
        radio->hide();
    UpdateSubwooferRadios();
    ShowTab(GetCurrentLayout());
    return true;
}

// Returning false keeps the user on the page. That happens when the controls cannot be stored or
// when the document refuses the changed speaker layout.
bool CBassManagementCtrl::OnLeave(int)
{
    // The page's values reach the controller before the layout is compared,
    // so that a change made here is found now rather than at the next store
    // or save, after the room may have been measured with it.
    if (!UpdateData(true))
        return false;
    // The exchange also writes the layouts, but returns early on a page that is not yet
    // initialised; this call writes them in that case too.
    WriteLayouts();
    // The layout is compared only for a controller with room correction, and only while a document
    // is open.
    if (controller.HasTypeFlag(TypeFlags::RoomCorrection)) {
        if (CConfigDoc* document = CConfigDoc::GetCurrent(); document && !document->CheckSpeakerLayoutChange(true))
            return false;
    }
    // The box's state is remembered for the next time the page is built.
    bassFlowSetting = displayFlow->isChecked() ? 1 : 0;
    return true;
}

// True means that the command was handled here; ids this page does not know go on to the base.
bool CBassManagementCtrl::OnCommand(int id)
{
    switch (id) {
    case IDC_THX_DEFAULTS:
        ApplyThxDefaults();
        return true;
    case IDC_RESET:
        ApplyMakerDefaults();
        return true;
    default:
        return CDialogBase::OnCommand(id);
    }
}

// Replaces the entries. Each keeps its number as item data, so the code can work with values while
// texts and positions vary.
void CBassManagementCtrl::FillCombo(QComboBox& combo, std::initializer_list<std::pair<const char*, int>> entries)
{
    combo.clear();
    for (const auto& [text, data] : entries)
        combo.addItem(QString::fromLatin1(text), data);
}

// Selects by value rather than by position. In a combo with Small (0) and Large (1), the value 1
// selects the second entry, while a value that is not offered, such as 2, falls back to the first.
// An empty combo gets -1, no selection.
void CBassManagementCtrl::SelectData(QComboBox& combo, int data)
{
    const int at = combo.findData(data);
    combo.setCurrentIndex(at >= 0 ? at : (combo.count() > 0 ? 0 : -1));
}

// Stores the tick as 1 or 0. A controller without the item passes null, and nothing is stored.
void CBassManagementCtrl::SetItemFromBox(CItem* item, const QCheckBox& box)
{
    if (item)
        item->SetValue(box.isChecked() ? 1 : 0);
}

#include "moc_BassManagementCtrl.cpp"
