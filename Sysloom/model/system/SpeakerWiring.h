#pragma once

// The automatic loudspeaker cables. The user never draws them: after any
// change that can affect them the callers run RewireAllSpeakers, which strips
// the loudspeakers' links and lays them again from the controller, the
// amplifiers and the loudspeakers placed. The system's automatic-wiring mark
// makes a second call without an intervening change free.

class CConnection;

// Strips and lays every automatic loudspeaker link, then writes the
// controller's maximum audio rates; nothing while the wiring is marked done or
// a rewiring is already running.
void RewireAllSpeakers();
// Remembers the loudspeaker links as they stand, as the ones the user has
// before them: those a document's file held (opened or fetched), and those
// standing whenever the program waits for the user. A rewiring tells of a
// link taken away only when it is one of these: a link that the wiring of one
// insertion, open or fetch lays and takes away again was never the user's.
// Until the first call every link counts.
void RememberSpeakerLinksShown();
// While a system is read (an open, a fetch), no link is yet one the user has
// before them: what a rewiring within the read takes away is not told.
void ForgetSpeakerLinksShown();
// The remembered links name connectors by address: a connector destroyed
// (its product deleted, a card taken out, the system replaced by a fetch)
// leaves them, so that a connector made later at its address is never taken
// for it.
void ForgetSpeakerLinksOf(const CConnection* connector);
// The digital loudspeakers: their audio feeds from the controller (or a Dravik
// amplifier), their left/right chaining and, with wireComms, their comms links.
void WireDigitalSpeakers(bool wireComms);
// Analogue loudspeakers without a linked input, from the controller, the
// amplifiers and modular amplifier outputs.
void WireAnalogueSpeakers();

// Whether every loudspeaker at the front positions (0, 1, 7), respectively at
// every other position, has a path that carries 96 kHz/24-bit audio.
bool AreFrontSpeakersConnected();
bool AreOtherSpeakersConnected();
