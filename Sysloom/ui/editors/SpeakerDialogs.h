#pragma once

// The loudspeaker window's dialogs: "Connection" > "&New..." adds an analogue
// input ("Add Analogue Input", taking over from the general connector
// dialog), "P&roperties" opens "Speaker Properties".
void RegisterSpeakerDialogs();
