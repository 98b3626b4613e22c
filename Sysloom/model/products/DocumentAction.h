#pragma once

// What the command line asks of the document the program opens (see
// StartOptions): the document carries it out once it is read.

enum class DocumentAction {
    None,
    SaveAndExit,        // "-auto": save the document again and end the program
    StoreToController,  // "-d": store the system into the controller
    WriteParameters,    // "-convert-OVL": write the output parameters beside it and end
};
