#include "roomcorrection/RoomCorrectionSeam.h"

#include "roomcorrection/Layout.h"
#include "roomcorrection/Measurement.h"
#include "roomcorrection/Profile.h"
#include "roomcorrection/ProfileStore.h"
#include "roomcorrection/RoomCorrection.h"

#include "foundation/Stream.h"

namespace Tulme {

void CRoomCorrectionSeam::BuildDirectory()
{
    // A directory naming profiles the controller's block does not hold would
    // offer the user profiles that are not there.
    if (ProfileStoreRefusal().empty())
        CProfile::BuildDirectory();
}

void CRoomCorrectionSeam::StoreProfiles(int progressShare)
{
    // The end of a store of the product's settings, which went in: a refusal
    // says only what it leaves out, and only when there is something to leave.
    if (!ProfileStoreRefusal().empty()) {
        if (CProfile::GetCount() > 0)
            Util::ReportWarning(profilesLeftOutText);
        return;
    }
    Tulme::StoreProfiles(progressShare);
}

int CRoomCorrectionSeam::GetMeasurementCount() const
{
    return CMeasurement::GetCount();
}

int CRoomCorrectionSeam::GetProfileCount() const
{
    return CProfile::GetCount();
}

void CRoomCorrectionSeam::Reset()
{
    ResetRoomCorrection();
}

void CRoomCorrectionSeam::ReadXml(const Util::XMLElement& tulme)
{
    ReadTulme(tulme);
}

void CRoomCorrectionSeam::WriteXml(Util::XHTML::Writer& writer)
{
    WriteTulme(writer);
}

void CRoomCorrectionSeam::BuildLayouts()
{
    CLayout::BuildLayouts();
}

void CRoomCorrectionSeam::WarnMissingData()
{
    CProfile::WarnMissingData();
}

void RegisterModelRoomCorrection()
{
    static CRoomCorrectionSeam seam;
    SetModelRoomCorrection(&seam);
}

}  // namespace Tulme
