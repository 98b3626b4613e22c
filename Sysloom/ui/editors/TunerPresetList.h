#pragma once

// The tuner presets of a product as a check-box list, one row per preset
// folder of its "Tuner" folder: a ticked row is an enabled preset, edited in
// place (waveband, frequency or DAB service, legend, audio mode, gain). The
// list keeps no values: every cell is read from and written to the preset's
// items.

#include "ui/properties/PropertyList.h"

#include <memory>
#include <vector>

class CEnumItemType;
class CProduct;

class CTunerPresetList : public CPropertyList {
    Q_OBJECT
public:
    // The columns' places.
    enum : int { COLUMN_NUMBER, COLUMN_WAVEBAND, COLUMN_FREQUENCY, COLUMN_LEGEND, COLUMN_AUDIO_MODE, COLUMN_GAIN };

    CTunerPresetList(CProduct& product, QWidget* parent = nullptr);
    ~CTunerPresetList() override;

    // Builds the columns and the rows; false when the product has no "Tuner" folder.
    bool Create();
    CItem* GetTunerFolder() const { return tuner; }
    CProduct& GetProduct() const { return product; }

    // The item of the preset's folder named so (without regard to case).
    CItem* GetPresetItem(int row, const char* name) const;
    bool IsUsed(int row) const;
    bool IsDab(int row) const;
    // Whether the preset's audio mode lives in its waveband.
    bool IsAudioModeInternal(int row) const;
    // The product has a DAB tuner.
    bool HasDabTuner() const;

    // Ticks each row exactly when its preset is used, without changing values.
    void Refresh() override;
    // After the presets were changed together (cleared, loaded from a file):
    // brings each preset's "Display Legend" and trimmed legend, and the
    // tuner's "Last Preset saved", up to date, then refreshes.
    void PresetsChanged();
    CItem* GetCellItem(int row, int column) override;
    CItemType* GetEditType(int row, int column) override;
    Util::String GetCellText(int row, int column) override;
    void SetCellText(int row, int column, const Util::String& text) override;
    void SetItemCheck(int row, bool checked) override;
    bool IsRowPrinted(int row) override;
    bool IsCellDisabled(int row, int column) override;
    void OnDABStationChosen(const Util::String& stationName) override;

    // The shared type of DAB services, made on first use.
    static CItemType& GetDabFrequencyType();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    CItem* GetPreset(int row) const { return GetItemObject(row); }
    Util::String GetColumnName(int column) const;
    // The waveband's text with the audio mode of an internal one.
    Util::String MergeAudioMode(int row, const Util::String& waveband) const;
    void UpdateDisplayLegend(int row);
    // The row's "Display Legend" from its legend, and the legend trimmed.
    void UpdateRowDerivedItems(int row);
    void UpdateLastPresetSaved();
    void SetFrequencyToMinimum(int row);

    CProduct& product;
    CItem* tuner = nullptr;
    std::vector<Util::String> columnNames;
    bool refreshing = false;
    std::unique_ptr<CEnumItemType> wavebandType;
    std::unique_ptr<CEnumItemType> audioModeType;
};
