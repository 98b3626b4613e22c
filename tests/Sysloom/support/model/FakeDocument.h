/*
 * Stands in for the document that the model talks to. Overrides either log their name in calls,
 * keep a value in a field, or answer from a field that the test set beforehand. Failures are
 * switched on through fields too, and the attempt is recorded before the exception leaves.
 */
#pragma once

// A document that records the model's calls and answers port questions from
// its fields.

#include "foundation/Exception.h"
#include "model/products/ModelDocument.h"

#include <string>
#include <vector>

class FakeDocument : public CHeadlessDocument {
public:
    // Names in call order; setters such as SetModifiedFlag and SetCommPort leave no entry here.
    std::vector<std::string> calls;
    std::vector<int> appliedKeys;
    // Counts notifications, so a test can tell one change from several.
    int systemChanges = 0;
    bool modified = false;
    bool updateInProgress = false;
    Util::String port = "/dev/ttyS0";
    // The type IdentifyPort answers.
    const CProductType* connectedType = nullptr;

    int CountCalls(const std::string& name) const;

    void SetModifiedFlag(bool on) override { modified = on; }
    void OnSystemChanged() override { ++systemChanges; }
    void UpdateSystemFlags() override { calls.push_back("UpdateSystemFlags"); }
    void ApplyPexilKey(int key) override { appliedKeys.push_back(key); }
    void ResetRoomCorrection() override { calls.push_back("ResetRoomCorrection"); }
    // Agrees whatever the argument is, so the model goes on as if the cards were in order.
    bool CheckRoomCorrectionCards(bool) override
    {
        calls.push_back("CheckRoomCorrectionCards");
        return true;
    }
    void RefreshSpeakerLayout() override { calls.push_back("RefreshSpeakerLayout"); }
    void WarnMissingRoomCorrectionData() override
    {
        calls.push_back("WarnMissingRoomCorrectionData");
        // Logged and then passed on, so the headless behaviour still takes place.
        CHeadlessDocument::WarnMissingRoomCorrectionData();
    }
    // The port asked about is ignored; a null connectedType is the answer until a test sets one.
    const CProductType* IdentifyPort(const Util::String&) override
    {
        calls.push_back("IdentifyPort");
        return connectedType;
    }
    Util::String GetCommPort() const override { return port; }
    void SetCommPort(const Util::String& newPort) override { port = newPort; }
    bool IsUpdateInProgress() const override { return updateInProgress; }

    // Stored system documents read, by content (the file goes after the read).
    std::vector<std::string> readSystems;
    // Stays on until the test clears it, so each later read fails as well.
    bool failReadSystem = false;
    void ReadSystem(const std::map<Util::String, Util::String>& attributes, const Util::String& fileName) override;
    // What GetStoredRecord builds.
    Util::Buffer storedRecord;
    Util::Buffer GetStoredRecord() override
    {
        calls.push_back("GetStoredRecord");
        return storedRecord;
    }
    // What GetStoredCopy builds.
    Util::Buffer storedCopy;
    Util::Buffer GetStoredCopy() override
    {
        calls.push_back("GetStoredCopy");
        return storedCopy;
    }
    // The path GetPathName answers.
    Util::String pathName;
    Util::String GetPathName() const override { return pathName; }

    // ConnectToProduct opens nothing; with an error text it fails with it.
    std::string connectError;
    // Plain pointers that own nothing; an entry does not keep its product alive.
    std::vector<const CProduct*> connectedProducts;
    void ConnectToProduct(CProduct* product, const Util::String&, bool) override
    {
        calls.push_back("ConnectToProduct");
        // Both records are made before the error is raised, so a refused connection also shows up
        // in them.
        connectedProducts.push_back(product);
        if (!connectError.empty())
            throw Util::Exception(connectError.c_str());
    }
};
