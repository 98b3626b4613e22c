#pragma once

// The Products page's left pane: a tab control whose tabs are palettes of what
// may be inserted into the system now. Which tabs exist follows the system:
// controllers while it is empty; amplifiers, sources and loudspeakers once a
// controller is there; a card palette for each card-holding model present.
// The Details setting adds a description column to every palette.

#include "uiframework/controls/TabCtrlBase.h"

#include <array>
#include <set>

class CProductCtrl;
class CProductPalette;
class CControllerPalette;
class CSpeakerPalette;
class CAmplifierPalette;
class CTavinCardPalette;
class CKalvoCardPalette;
class CSourcePalette;
class COtherPalette;

class CResourceBar : public MFCUtil::CTabCtrlBase {
    Q_OBJECT
public:
    // The strip the vertical tabs take at the left.
    enum : int { TAB_STRIP = 24 };

    // The canvas is where the palettes' rows are dropped.
    CResourceBar(CProductCtrl& canvas, QWidget* parent);
    ~CResourceBar() override;

    // Adds and removes tabs to fit the system and refreshes the palette shown;
    // a hidden palette is refilled when it is next shown or asked for.
    void UpdateTabs();
    // Makes the palette's tab current; nothing when it has none.
    void SelectPalette(CProductPalette* palette);
    void SetDetails(bool on);
    bool GetDetails() const { return details; }
    // Sets the bar's width to the current palette's columns and lets the page's
    // splitter follow.
    void FitWidth();
    // The palette's columns took the widths of their contents: the bar widens
    // when the palette shown needs more room than it has, so that no name is
    // cut.
    void OnColumnsSized(const CProductPalette& palette);
    // The bar's width that shows every column of the palette whole.
    int FittingWidth(const CProductPalette& palette) const;

    int FindTab(const CProductPalette* palette) const;
    CProductPalette* GetTabPalette(int index) const;
    CProductPalette* GetCurrentPalette() const;
    CProductCtrl& GetCanvas() const { return canvas; }

    CControllerPalette& GetControllerPalette() const;
    CSourcePalette& GetSourcePalette() const;
    COtherPalette& GetOtherPalette() const;
    CAmplifierPalette& GetAmplifierPalette() const;
    CSpeakerPalette& GetSpeakerPalette() const;
    CTavinCardPalette& GetTavinCardPalette() const;
    CKalvoCardPalette& GetKalvoCardPalette() const;

    int GetHelpText(const QPoint& point, Util::String& text) override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void AddTab(CProductPalette* palette, const char* text);
    void RemoveTab(int index);
    void ShowPalette(int index);
    void LayoutPalettes();
    // FitWidth when the current palette does not fit the bar.
    void WidenToFit();
    // Shows or hides the palette's tab.
    void ShowTab(CProductPalette* palette, const char* text, bool shown);
    // Refills the palette when the system changed since its last fill or its
    // tab came back.
    void UpToDate(CProductPalette& palette) const;

    CProductCtrl& canvas;
    bool& details;
    CControllerPalette* controllers;
    CSpeakerPalette* speakers;
    CAmplifierPalette* amplifiers;
    CTavinCardPalette* tavinCards;
    CKalvoCardPalette* kalvoCards;
    CSourcePalette* sources;
    COtherPalette* others;
    // Tab palettes not refilled since the system last changed.
    mutable std::set<CProductPalette*> stale;
};
