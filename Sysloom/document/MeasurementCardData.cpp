// The cards that can take the room-correction microphone, with their sample
// rates and the commands that select them for measuring, and the card without
// which a Tavin cannot correct the room. The README's document table lists them.

#include "document/MeasurementCards.h"

#include "catalogues/Roles.h"

MeasurementCardTable MeasurementCardRows()
{
    return {{
        {CardRoles::Analogue96Tavin(), 44100, "AT01"}, {CardRoles::SixAnalogueIn(), 44100, "AT02"},
        {CardRoles::MultiAnalogue0(), 44100, "AT03"},  {CardRoles::Analogue4(), 48000, "AT04"},
        {CardRoles::Phono(), 48000, "AT05"},           {CardRoles::Balanced46(), 48000, "AT06"},
        {CardRoles::HovanAnalogueIn(), 48000, "AT07"},
    }};
}

const CCardType* MarnelCard()
{
    return CardRoles::Dsp52();
}
