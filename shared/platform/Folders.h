#pragma once

// Where the programs keep their files on Linux. Every folder below can be moved
// into one test folder by setting the environment variable ORVANE_SANDBOX: the
// user and machine registry hives, per-user data, documents, temporary files and
// the runtime folder (locks, sockets) then all live under that folder, so tests
// never touch the real user's or the machine's files.

#include "platform/Warnings.h"

#include <filesystem>

namespace Platform {

using FolderWarningHandler = WarningHandler;

// The sandbox folder named by ORVANE_SANDBOX, or an empty path when unset.
std::filesystem::path SandboxRoot();

// The user's home folder ($HOME, else the password database) and data home
// ($XDG_DATA_HOME, else ~/.local/share). Not moved by the sandbox.
//
// When root works for an invoking user (pkexec, sudo; platform/InvokingUser.h)
// every per-user folder below is that user's: the home from the password
// database, ~/.config/orvane, ~/.local/share and so on (root's XDG variables
// are not used), or <sandbox>/users/<login>/config, .../data, .../documents in
// a sandbox. Folders and files made there are handed over to that user.
std::filesystem::path HomeFolder();
std::filesystem::path DataHomeFolder();

// The running executable (/proc/self/exe) and its folder.
std::filesystem::path ProgramFile();
std::filesystem::path ProgramFolder();

// Per-user settings: home of the HKEY_CURRENT_USER hive.
// $XDG_CONFIG_HOME/orvane (~/.config/orvane), or <sandbox>/config.
std::filesystem::path UserConfigFolder();

// Machine-wide settings: home of the HKEY_LOCAL_MACHINE and HKEY_CLASSES_ROOT
// hives. /etc/orvane, or <sandbox>/machine. Only root may write there.
std::filesystem::path MachineConfigFolder();

// Per-user application data (serial log and the like).
// $XDG_DATA_HOME/orvane (~/.local/share/orvane), or <sandbox>/data.
std::filesystem::path UserDataFolder();

// The user's documents folder ($XDG_DOCUMENTS_DIR, ~/Documents), or <sandbox>/documents.
std::filesystem::path DocumentsFolder();

// The folder a new file is proposed in: the folder of the file given when it
// is one that can be written, else the documents folder when it can, else the
// sandbox or the home folder. The folder exists.
std::filesystem::path FolderForNewFile(const std::filesystem::path& beside);

// A temporary folder private to this user (mode 0700, owned by the user):
// $XDG_RUNTIME_DIR/orvane-tmp or /tmp/orvane-<uid>, or <sandbox>/temp.
// Created on first use. When that name is taken by a link or by a folder of
// someone else, or its place cannot be written, a fresh private folder beside
// it (made with mkdtemp, "<name>-XXXXXX"; /tmp/orvane-<uid> when the runtime
// folder cannot be written)
// takes its place for the rest of the process, and the folder warning handler
// hears of it once.
std::filesystem::path TempFolder();

// A temporary folder private to this user, as TempFolder, whose files outlive
// a restart: /var/tmp/orvane-<uid>, or <sandbox>/lasting-temp.
std::filesystem::path LastingTempFolder();
// That folder when it is there, a folder of this user's (not made here);
// empty otherwise.
std::filesystem::path ExistingLastingTempFolder();

// Where that notice goes; the default writes a line to stderr. Returns the
// handler it replaces.
FolderWarningHandler SetFolderWarningHandler(FolderWarningHandler handler);

// Private folder for lock files and local sockets: $XDG_RUNTIME_DIR/orvane,
// else the private temporary folder; <sandbox>/runtime in a sandbox. A name
// taken by someone else, or a place this user cannot write in, gets a stand-in
// as the temporary folder's does: beside it, else the private temporary
// folder itself.
std::filesystem::path RuntimeFolder();

// The invoking user's home (<sandbox>/users/<login> in a sandbox) when root works
// for one; empty otherwise.
std::filesystem::path InvokingUserHome();
// Hands a file or folder over to the invoking user when root works for one and
// it lies inside that user's home.
void HandOverIfInInvokingUsersHome(const std::filesystem::path& path);

// Creates the folder and its parents when missing (the last with the given mode).
// Throws std::system_error on failure.
void EnsureFolder(const std::filesystem::path& folder, unsigned mode = 0755);

}  // namespace Platform
