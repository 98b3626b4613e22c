/*
 * Supplies a page that holds no product data, only a title and one fixed notice as its information
 * text, and a lookup from page kind to title.
 */
#include "app/PlaceholderParts.h"

#include <QLabel>
#include <QVBoxLayout>

CPlaceholderPage::CPlaceholderPage(const Util::String& title, CProduct* product, QWidget* parent)
    : QWidget(parent), CPropertyPageInfo(this, product), title(title)
{
    // The title also serves as the object name, read as Latin-1.
    setObjectName(QString::fromLatin1(title.c_str()));
    setAutoFillBackground(true);
}

Util::String CPlaceholderPage::GetInfoText() const
{
    return "This page is not available in this version of the Configuration Program.";
}

Util::String PlaceholderPageTitle(PageKind kind, const Util::String& category)
{
    switch (kind) {
    case PageKind::LogicalConnections:
        return "Logical Connections";
    case PageKind::ListProperties:
        // Only this kind uses category: "" gives "Properties", "Audio" gives "Audio".
        return category.empty() ? Util::String("Properties") : category;
    case PageKind::SoftKeys:
        return "Soft Keys";
    case PageKind::SpeakerConnections:
        return "Speaker Connections";
    case PageKind::SourceConnections:
        return "Source Connections";
    case PageKind::BassManagement:
        return "Bass Management";
    case PageKind::SpeakerDistance:
        return "Speaker Distances";
    case PageKind::SpeakerCalibrationStore:
        return "Speaker Calibration";
    case PageKind::RoomCorrection:
        return "Room Correction";
    case PageKind::Presets:
        return "Presets";
    case PageKind::Store:
        return "Store";
    case PageKind::TunerPresets:
        return "Tuner Presets";
    }
    // Reached only by a value with no case above; the switch has no default, so compilers can warn
    // of a missing kind.
    return "Page";
}

#include "moc_PlaceholderParts.cpp"
