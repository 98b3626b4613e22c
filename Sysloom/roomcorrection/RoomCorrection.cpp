/*
 * Treats layouts, profiles and measurements as one unit for the document. The records stay in
 * their own classes; the functions here fix the order in which they are cleared, read and written.
 * ReadTulme deletes no records itself.
 */
#include "roomcorrection/RoomCorrection.h"

#include "roomcorrection/Layout.h"
#include "roomcorrection/Measurement.h"
#include "roomcorrection/Profile.h"

#include "foundation/XML.h"

namespace Tulme {

void ResetRoomCorrection()
{
    CMeasurement::DeleteAll();
    CProfile::DeleteAll();
    CLayout::Reset();
}

void ReadTulme(const Util::XMLElement& element)
{
    CLayout::BuildLayouts();
    for (auto it = element.Children("profile"); it != element.End(); ++it)
        CProfile::ReadXml(*it);
    for (auto it = element.Children("measurement"); it != element.End(); ++it)
        CMeasurement::ReadXml(*it);
    // Comes last so that it runs with every profile of the element already read.
    CProfile::BuildDirectory();
}

void WriteTulme(Util::XHTML::Writer& writer)
{
    for (int j = 0; j < CProfile::GetCount(); ++j)
        CProfile::GetAt(j)->WriteXml(writer);
    for (int i = 0; i < CMeasurement::GetCount(); ++i)
        CMeasurement::GetAt(i)->WriteXml(writer);
}

}  // namespace Tulme
