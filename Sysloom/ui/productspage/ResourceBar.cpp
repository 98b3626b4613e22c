/*
 * Keeps the tabs in step with the system's products and shows one palette under them. Each tab
 * carries its palette's pointer as item data, while the palettes themselves outlive their tabs.
 * UpdateTabs marks palettes stale, and a stale one is set up again when it is shown or fetched
 * through its getter. Code here that adds, removes or selects tabs blocks the bar's signals, so
 * ShowPalette is the single place that switches palettes, whether the user or the program asks.
 */
#include "ui/productspage/ResourceBar.h"

#include "catalogues/Roles.h"
#include "model/products/Product.h"
#include "model/products/ProductType.h"
#include "model/products/SystemState.h"
#include "model/system/Speaker.h"
#include "ui/productspage/Palettes.h"
#include "uiframework/app/AppBase.h"
#include "uiframework/controls/SplitterView.h"
#include "model/products/ProgramSettings.h"

#include <QHeaderView>
#include <QResizeEvent>
#include <QStyle>

#include <algorithm>

namespace {

// A surround controller keeps the tab for good. Another controller loses it once a loudspeaker
// stands front left, unless it has the subwoofer flag and that loudspeaker's Tessaro input is
// connected. The null test comes before the last condition because that one dereferences the
// loudspeaker.
bool ShowsSpeakers(const CProduct* controller)
{
    if (!controller)
        return false;
    const CSpeaker* frontLeft = CSpeaker::GetSpeakerAt(CSpeakerType::FrontLeft);
    return controller->HasTypeFlag(TypeFlags::SurroundController) || !frontLeft ||
           (controller->HasTypeFlag2(TypeFlags2::TessaroSubwoofer) && frontLeft->HasTessaroInputConnected());
}

// The loudspeaker test runs first, so product types are compared for other products only. The
// direction of the walk does not affect the answer.
bool HasKalvo()
{
    const auto& products = SystemProducts();
    for (auto it = products.rbegin(); it != products.rend(); ++it)
        if (!(*it)->IsSpeaker() && (*it)->GetProductType() == ProductRoles::KalvoV3())
            return true;
    return false;
}

}  // namespace

CResourceBar::CResourceBar(CProductCtrl& canvas, QWidget* parent)
    : MFCUtil::CTabCtrlBase(parent),
      canvas(canvas),
      details(ProgramSettings::ResourceBarDetails()),
      controllers(new CControllerPalette(*this)),
      speakers(new CSpeakerPalette(*this)),
      amplifiers(new CAmplifierPalette(*this)),
      tavinCards(new CTavinCardPalette(*this)),
      kalvoCards(new CKalvoCardPalette(*this)),
      sources(new CSourcePalette(*this)),
      others(new COtherPalette(*this))
{
    setShape(QTabBar::RoundedWest);
    setExpanding(false);
    setDrawBase(false);
    setUsesScrollButtons(true);
    if (MFCUtil::CAppBase* app = MFCUtil::CAppBase::GetApp())
        setFont(app->GetFont(MFCUtil::CAppBase::FONT_NORMAL));
    setToolTip(QStringLiteral(
        "Resource bar. Drag items from here to the main Products page to the right. You can also double-click items."));
    // Everything starts hidden, so that ShowPalette can bring up exactly one. The casts give the
    // list a single element type.
    for (CProductPalette* palette : {static_cast<CProductPalette*>(controllers), static_cast<CProductPalette*>(sources),
                                     static_cast<CProductPalette*>(others), static_cast<CProductPalette*>(amplifiers),
                                     static_cast<CProductPalette*>(speakers), static_cast<CProductPalette*>(tavinCards),
                                     static_cast<CProductPalette*>(kalvoCards)}) {
        palette->hide();
        palette->SetupColumns();
    }
    // Reached when the user picks a tab. The index is -1 when the bar has no current tab.
    connect(this, &QTabBar::currentChanged, this, [this](int index) {
        if (index >= 0)
            ShowPalette(index);
    });
    UpdateTabs();
}

CResourceBar::~CResourceBar() = default;

// Erasing the mark and testing the count in one step means one SetupColumns per mark, however
// often the palette is then fetched or shown. It is const so that the getters can call it, which
// is why stale is mutable.
void CResourceBar::UpToDate(CProductPalette& palette) const
{
    // A palette without a tab missed the Details columns' changes too.
    if (stale.erase(&palette) > 0)
        palette.SetupColumns();
}

CControllerPalette& CResourceBar::GetControllerPalette() const
{
    UpToDate(*controllers);
    return *controllers;
}

CSourcePalette& CResourceBar::GetSourcePalette() const
{
    UpToDate(*sources);
    return *sources;
}

COtherPalette& CResourceBar::GetOtherPalette() const
{
    UpToDate(*others);
    return *others;
}

CAmplifierPalette& CResourceBar::GetAmplifierPalette() const
{
    UpToDate(*amplifiers);
    return *amplifiers;
}

CSpeakerPalette& CResourceBar::GetSpeakerPalette() const
{
    UpToDate(*speakers);
    return *speakers;
}

CTavinCardPalette& CResourceBar::GetTavinCardPalette() const
{
    UpToDate(*tavinCards);
    return *tavinCards;
}

CKalvoCardPalette& CResourceBar::GetKalvoCardPalette() const
{
    UpToDate(*kalvoCards);
    return *kalvoCards;
}

int CResourceBar::FindTab(const CProductPalette* palette) const
{
    for (int index = 0; index < count(); ++index)
        if (GetTabPalette(index) == palette)
            return index;
    return -1;
}

// Reverses the cast made in AddTab, so item data must hold nothing but palette pointers.
CProductPalette* CResourceBar::GetTabPalette(int index) const
{
    return reinterpret_cast<CProductPalette*>(GetItemData(index));
}

CProductPalette* CResourceBar::GetCurrentPalette() const
{
    return currentIndex() < 0 ? nullptr : GetTabPalette(currentIndex());
}

// The first tab added to an empty bar becomes current at once, and without the blocker the change
// signal would arrive before the tab has its palette pointer.
void CResourceBar::AddTab(CProductPalette* palette, const char* text)
{
    const QSignalBlocker quiet(this);
    const int index = addTab(QString::fromLatin1(text));
    SetItemData(index, reinterpret_cast<std::intptr_t>(palette));
    palette->setAccessibleName(QString::fromLatin1(text));
    stale.insert(palette);
}

// The palette is hidden first, because once the tab is gone its index no longer leads to it. The
// blocker keeps Qt's choice of a new current tab from switching palettes halfway through
// UpdateTabs.
void CResourceBar::RemoveTab(int index)
{
    const QSignalBlocker quiet(this);
    if (CProductPalette* palette = GetTabPalette(index))
        palette->hide();
    removeTab(index);
}

// Calling it again with the same answer changes nothing, so a tab that stays keeps its place.
void CResourceBar::ShowTab(CProductPalette* palette, const char* text, bool shown)
{
    const int index = FindTab(palette);
    if (shown && index < 0)
        AddTab(palette, text);
    else if (!shown && index >= 0)
        RemoveTab(index);
}

void CResourceBar::UpdateTabs()
{
    // The palette is remembered rather than its index, since tabs coming and going shift the
    // indices. Example: a first controller that is no Tavin, with no loudspeaker and no Kalvo
    // present, replaces Controllers with Speakers, Amplifiers and Sources; the remembered palette
    // has no tab left, so index 0, Speakers, is shown.
    CProductPalette* remembered = GetCurrentPalette();
    for (int index = 0; index < count(); ++index)
        stale.insert(GetTabPalette(index));
    const CProduct* controller = GetFirstProduct();
    ShowTab(controllers, "Controllers", !controller);
    ShowTab(speakers, "Speakers", ShowsSpeakers(controller));
    ShowTab(amplifiers, "Amplifiers", controller != nullptr);
    ShowTab(tavinCards, "Tavin Cards", controller && controller->IsTavin());
    ShowTab(kalvoCards, "Kalvo Cards", HasKalvo());
    ShowTab(sources, "Sources", controller != nullptr);
    const int again = FindTab(remembered);
    // The palette shown widens the bar as it needs (ShowPalette); tabs that
    // come and go never narrow it, so the diagram beside it keeps its size
    // and its windows their places through a New and an Open.
    if (count() > 0)
        ShowPalette(again >= 0 ? again : 0);
}

void CResourceBar::SelectPalette(CProductPalette* palette)
{
    const int index = FindTab(palette);
    if (index >= 0)
        ShowPalette(index);
}

void CResourceBar::ShowPalette(int index)
{
    {
        // Otherwise the change signal would call ShowPalette a second time from inside itself.
        const QSignalBlocker quiet(this);
        setCurrentIndex(index);
    }
    CProductPalette* shown = GetTabPalette(index);
    for (int other = 0; other < count(); ++other)
        if (GetTabPalette(other) != shown)
            GetTabPalette(other)->hide();
    if (shown) {
        // Refilled before it is shown, so that old rows do not appear.
        UpToDate(*shown);
        shown->show();
        shown->raise();
    }
    LayoutPalettes();
    WidenToFit();
}

void CResourceBar::SetDetails(bool on)
{
    if (details == on)
        return;
    // The member is a reference to the program setting, so this changes the setting too.
    details = on;
    // A palette without a tab is left alone; AddTab marks it stale when its tab returns.
    for (int index = 0; index < count(); ++index)
        GetTabPalette(index)->SetupColumns();
    // Unlike WidenToFit, this also narrows the bar when the extra column goes.
    FitWidth();
}

int CResourceBar::FittingWidth(const CProductPalette& palette) const
{
    int columns = 0;
    for (int column = 0; column < palette.GetColumnCount(); ++column)
        columns += palette.columnWidth(column);
    // The 75 pixels beside the columns are for the tab strip, the list's frame
    // and its vertical scroll bar; a style or scale whose parts take more
    // gets what they take.
    const int around = TAB_STRIP + 2 * palette.frameWidth() +
                       palette.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &palette);
    // Example: columns of 120 and 60, a frame of 1 and a scroll bar of 17 need 24 + 2 + 17 = 43
    // beside them, so 75 wins and the bar gets 255. A scroll bar of 60 needs 86, which gives 266.
    return columns + std::max(75, around);
}

void CResourceBar::FitWidth()
{
    CProductPalette* palette = GetCurrentPalette();
    if (!palette)
        return;
    resize(FittingWidth(*palette), height());
    if (auto* splitter = qobject_cast<MFCUtil::CSplitterView*>(parentWidget()))
        splitter->FitPane(false);
}

void CResourceBar::WidenToFit()
{
    if (const CProductPalette* palette = GetCurrentPalette(); palette && width() < FittingWidth(*palette))
        FitWidth();
}

void CResourceBar::OnColumnsSized(const CProductPalette& palette)
{
    // A palette in the background is ignored here; ShowPalette checks the width when its turn
    // comes.
    if (GetCurrentPalette() == &palette)
        WidenToFit();
}

void CResourceBar::LayoutPalettes()
{
    // With tabs at the left, a bar 255 wide gives the palettes x = 24 and a width of 231. Hidden
    // palettes are placed as well, so they are ready when shown.
    QRect area = rect();
    if (shape() == QTabBar::RoundedWest || shape() == QTabBar::TriangularWest)
        area.setLeft(area.left() + TAB_STRIP);
    else
        area.setTop(area.top() + TAB_STRIP);
    // A palette repaints itself when its place changes; painting it again in
    // the same place would paint the bar under it too.
    for (CProductPalette* palette : findChildren<CProductPalette*>(QString(), Qt::FindDirectChildrenOnly))
        palette->setGeometry(area);
}

void CResourceBar::resizeEvent(QResizeEvent* event)
{
    MFCUtil::CTabCtrlBase::resizeEvent(event);
    LayoutPalettes();
}

int CResourceBar::GetHelpText(const QPoint&, Util::String& text)
{
    text = "Resource bar. Drag items from here to the main Products page to the right. You can also double-click "
           "items.";
    return 469;
}

#include "moc_ResourceBar.cpp"
