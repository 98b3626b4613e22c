#pragma once

// One soft-key function: a source-select key or a command key with its RC5 key
// code, caption and tooltip. The table of the 31 functions is built by
// BuildCatalogues; only the labels of the source rows change afterwards, when
// the sources are renamed.

#include "foundation/String.h"

#include <cstdint>

// The two bitmap fonts of key captions, by glyph width in pixels: a caption
// area is 30 pixels wide.
enum class ButtonFont { Normal = 6, VerySmall = 5 };
inline int GlyphWidth(ButtonFont font)
{
    return static_cast<int>(font);
}

class CButtonInfo {
public:
    // A command key; bits 0-3 of the kind become 12 (no source).
    CButtonInfo(const char* label, const char* description, std::uint8_t keyCode, std::uint32_t kind,
                const char* caption);
    // The key that selects system source `source`, labelled with that source's legend.
    CButtonInfo(int source, std::uint8_t keyCode, const Util::String& legend);
    virtual ~CButtonInfo() = default;

    std::uint32_t GetKind() const { return kind; }
    std::uint8_t GetKeyCode() const { return keyCode; }
    const Util::String& GetLabel() const { return label; }
    // The caption when there is one, else the label.
    const Util::String& GetCaption() const { return caption.empty() ? label : caption; }
    // The description when there is one, else the label.
    const Util::String& GetDescription() const { return description.empty() ? label : description; }
    void SetLabel(const Util::String& text) { label = text; }
    // The soft-keys page describes the source keys by the products they select.
    void SetDescription(const Util::String& text) { description = text; }
    // Very small for a label over five characters or a row so marked, and for
    // the half of a pair whose partner is; the partner's own label and mark
    // decide, so the two halves never ask each other in turn.
    ButtonFont GetFont() const;
    // The system source the key selects, 12 for none.
    int GetSource() const { return static_cast<int>(kind & 0xF); }

    // The other half of an adjustment pair; null for a key that is none.
    const CButtonInfo* GetPartner() const;
    // The first row whose key code equals the low byte of code; null when none.
    static const CButtonInfo* FindByKeyCode(unsigned code);

private:
    std::uint32_t kind;
    std::uint8_t keyCode;
    Util::String label;
    Util::String description;
    Util::String caption;
};
