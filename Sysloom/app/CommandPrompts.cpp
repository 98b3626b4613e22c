/*
 * Fills the framework's string table in one call, with the command id as the key. Because the ids
 * come from AppCommand, a command renumbered there takes its text along. Commands not listed, such
 * as FileSaveAs or Wizard, get no text from here.
 */
#include "app/CommandPrompts.h"

#include "app/AppCommands.h"
#include "uiframework/app/StringTable.h"

void RegisterCommandPrompts()
{
    // The line break is all that parts the two halves of a text, so each entry needs one. For
    // FileNew the key is 57600, the prompt is "Create a new document" and the short name is "New".
    MFCUtil::AddStrings({
        {AppCommand::FileNew, "Create a new document\nNew"},
        {AppCommand::FileOpen, "Open an existing document\nOpen"},
        {AppCommand::FileSave, "Save the active document\nSave"},
        {AppCommand::PrintDirect, "Print every page of the configuration\nPrint"},
        {AppCommand::PreviousPage, "Go back to the previous page\nPrevious page"},
        {AppCommand::NextPage, "Go on to the next page\nNext page"},
        {AppCommand::Fetch, "Fetch the settings from a product\nFetch"},
        {AppCommand::Store, "Store the settings into a product\nStore"},
        {AppCommand::ControlWindow, "Open the product's control window\nControl Window"},
        {AppCommand::Options, "Change program options and settings\nOptions"},
        {AppCommand::ContextHelp, "Display help for clicked on buttons, menus and windows\nHelp on an item"},
        {AppCommand::Help, "Open the Configuration Program's help\nHelp"},
        {AppCommand::AudioSourceView, "Show the audio source connections\nAudio Source"},
        {AppCommand::VideoView, "Show the video connections\nVideo"},
        {AppCommand::SpeakerView, "Show the loudspeaker connections\nSpeaker"},
        {AppCommand::ControlBusView, "Show the comms connections\nComms"},
        {AppCommand::BrowserBack, "Go back to the previous page of help\nBack"},
        {AppCommand::BrowserForward, "Go forward to the next page of help\nForward"},
        {AppCommand::BrowserRefresh, "Show the page of help again\nRefresh"},
        {AppCommand::BrowserStop, "Stop loading the page of help\nStop"},
        {AppCommand::Undo, "Undo the last change\nUndo"},
        {AppCommand::Redo, "Redo the change undone last\nRedo"},
    });
}
