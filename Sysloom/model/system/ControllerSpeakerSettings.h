#pragma once

// The controller's settings that describe its loudspeakers, kept in step with
// the loudspeakers placed: the layout written into the items, and the items'
// rates written from whether every loudspeaker path carries 96 kHz/24-bit
// audio. The other direction (loudspeakers from the items) is
// CSpeaker::CreateSpeakersFromController.

class CProduct;

// Writes the loudspeaker layout into the controller's items.
void UpdateSpeakerSettings();
// Writes the controller's maximum-audio-rate items, each wiring and change of
// the loudspeakers: the program's 48kHz while some loudspeaker path cannot
// carry high-resolution audio, else the user's (with force set to 96kHz).
void UpdateMaxAudioRates(bool force);
