#pragma once

// The program's modal dialogs that product operations open on their way.

class IOperationDialogs {
public:
    virtual ~IOperationDialogs() = default;

    // The options sheet, modal, at its serial-port page.
    virtual void ShowSerialPortOptions() = 0;
    // The insert-loudspeaker dialog at the position, modal; OK inserts the
    // loudspeakers chosen.
    virtual void RunInsertSpeakerDialog(int position) = 0;
    // Whether that dialog has a loudspeaker to offer at the position, in the
    // system as it stands.
    virtual bool OffersSpeakersAt(int position) = 0;
};

// The registered shell's operation dialogs.
IOperationDialogs& GetOperationDialogs();
