#pragma once

// Between the digital audio feeds and the comms links of the loudspeaker
// wiring.

#include <vector>

class CSpeaker;

// The digital loudspeakers in the order the wiring visits them, the master
// first: a ring of positions started at the master's (mirrored when the master
// stands on the right), at each the digital main loudspeaker, else the digital
// subwoofer. Empty without a master or when it stands outside the ring.
std::vector<CSpeaker*> DigitalSpeakerChain(const CSpeaker* master);
// The comms links of the chain's loudspeakers, laid again.
void WireSpeakerComms(std::vector<CSpeaker*> chain);
