#pragma once

// What the user's own link and unlink actions change beyond the two peer
// lists (CConnection::ConnectInteractive and ChooseSourceInput do the linking).

class CConnection;
class CProduct;

// Before the user's unlink of a linked connector: the source inputs that
// relied on the link are cleared (a phantom source left without an input may
// be disabled), then the link is removed.
void ValidateSourceInputs(CConnection* connection);

// A Falvo unit's application type, the value of its "Audio\Application" item:
// 0 two-channel analogue, 1 aux, 2 two-channel digital, 3 multichannel
// digital, 4 surround, 5 multichannel analogue. 0 without the item.
int GetAudioApplication(const CProduct* falvo);
// A Falvo whose audio application is not the surround one (4): it has no
// loudspeaker pages.
bool IsRefusedFalvo(const CProduct* controller);

// Sets the product's item at the path when the product has it.
void SetProductItem(CProduct* product, const char* path, int value);
