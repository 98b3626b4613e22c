#pragma once

// The bass management of the surround controllers: per speaker layout (Music,
// 2-channel Movie, Multichannel Movie) one row of a fixed table of fifteen
// configurations, chosen by search rules, read from and written to the
// controller's "Outputs" items. The three configurations and the rears-large
// and sides-large flags belong to the system (SystemState): a new or opened
// document starts from rows M, M, M and both flags false.

#include "foundation/String.h"

#include <array>
#include <cstdint>
#include <initializer_list>

struct BassConfigRow {
    std::int32_t front;            // 0 small, 1 large
    std::int32_t centre;           // 0 small, 1 large, 2 none
    std::int32_t id;               // the row's index
    const char* name;
    std::int32_t subwooferOption;  // 0 none .. 4 left, centre and right
    std::int32_t productCode;      // the controller's layout item value
    std::int32_t feed;             // 0 none, 1 mono, 2 centre, 3 LFE
    std::int32_t plusLfe;          // 1 on the LFE-fed variants of another row
};

inline constexpr int kBassConfigRowCount = 15;
extern const BassConfigRow BassConfigTable[kBassConfigRowCount];

class CBassConfig {
public:
    enum Layout { Music = 0, Logic = 1, Movie = 2 };
    enum Mode { Small = 0, Large = 1, Absent = 2 };
    // The row of a configuration that was never read from a controller.
    static constexpr int kNoRow = 15;
    static constexpr int kLayoutCount = 3;

    // The configuration of a layout (0..2; anything else gives the Music one).
    static CBassConfig& Get(int layout);
    static std::array<CBassConfig, kLayoutCount> MakeLayouts() { return {CBassConfig(0), CBassConfig(1), CBassConfig(2)}; }
    static bool AreRearsLarge();
    static bool AreSidesLarge();
    // The display name of a layout.
    static const char* GetLayoutName(int layout);

    int GetLayout() const { return layout; }
    int GetRow() const { return row; }

    // Each selecting operation answers true when it chose a row, else it keeps
    // the row and answers false.
    bool Find(int front, int centre, int subwooferOption, int variant);
    bool Select(int front, int centre, int subwooferOption, bool rearsLarge, bool sidesLarge, int variant);
    bool SetFrontMode(int front);
    // Only 1 means large.
    bool SetSidesLarge(int value);
    bool SetRearsLarge(int value);
    bool SetSubwooferOption(int option, int variant);
    bool SelectWithCentre();
    bool SelectWithoutCentre();

    // Without a row: full range, no subwoofers, name "-".
    int GetFrontMode() const;
    int GetCentreMode() const;
    int GetSubwooferOption() const;
    int GetSubwooferFeed() const;
    // "None", "Mono", "Centre" or "LFE": how the front subwoofer is fed.
    static const char* GetFeedName(int feed);
    const char* GetFeedName() const { return GetFeedName(GetSubwooferFeed()); }
    Util::String GetName() const;
    int GetProductCode() const;
    bool IsLfeVariant() const;
    // 1 for G+LFE, 0 for B, 2 for any other row (and none).
    int GetOwnVariant() const;
    bool operator==(const CBassConfig& other) const { return row == other.row; }

    // From and to the controller (the first product of the system) when it is
    // of the Tavin or Hovan family.
    void ReadFromProduct();
    void WriteToProduct() const;

private:
    explicit CBassConfig(int layout) : layout(layout) {}
    const BassConfigRow* Row() const { return row < kBassConfigRowCount ? &BassConfigTable[row] : nullptr; }
    // Tries each front (the current one first), then each centre in order.
    bool TryFronts(std::initializer_list<int> centres, int option, int variant);

    int layout;
    int row = 12;
};
