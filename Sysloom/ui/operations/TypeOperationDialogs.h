#pragma once

// The operations on a product's stored user types: delete one (or all),
// read the type directory and serial number again, and rename one. Each runs
// in the operation frame in place of its identification step, on the typeable
// part of the list that opened it.

#include "ui/operations/OrletDialog.h"
#include "foundation/ProductID.h"

#include <atomic>
#include <functional>

// An operation on the user types a window shows: its copy of the product's
// type directory, which it may read at any time, is written only on the
// user-interface thread. The run works on the dialog's working copy, which
// takes the shown copy at each start; what the run read into it or changed in
// it goes into the shown copy on the user-interface thread, at the latest as
// the run ends, however it ends.
class CTypeDirectoryDialog : public COrletDialog {
    Q_OBJECT
public:
    bool Start(int phase) override;
    void OnFinished() override;

protected:
    CTypeDirectoryDialog(CTypeable* shown, int templateId, QWidget* parent, const char* operationName);

    // The copy of the window that opened the operation.
    CTypeable& GetShownTypes() const { return *shown; }
    // Worker: the working copy holds what the product holds, as far as the
    // run has read or changed it.
    void TellDirectory() { directoryUntold = true; }
    // Worker: the work on the working copy; whichever way it ends, what it
    // left there is told.
    void WorkOnTypes(const std::function<void(CTypeable&)>& work);
    // User-interface thread: the shown copy takes what the worker told, once;
    // true when it did.
    bool TakeDirectory();

private:
    CTypeable* shown;
    std::atomic<bool> directoryUntold{false};
};

class CDeleteTypeDialog : public CTypeDirectoryDialog {
    Q_OBJECT
public:
    // type: 6 to 17, or CTypeable::allUserTypes.
    CDeleteTypeDialog(CTypeable* typeable, int type, QWidget* parent);
    bool OnInitDialog() override;
    Util::String GetPrompt() override;

protected:
    void IdentifyProduct() override;

private:
    // "the user type "Music"", "user type 9" (no name) or "all user types".
    Util::String TypeDescription() const;

    int type;
};

class CRefreshTypeInfoDialog : public CTypeDirectoryDialog {
    Q_OBJECT
public:
    CRefreshTypeInfoDialog(CTypeable* typeable, QWidget* parent);

    void OnFinished() override;

signals:
    // The product's serial number, identity and type directory have been
    // read and applied, on the user-interface thread.
    void ProductRead();

protected:
    void IdentifyProduct() override;

private:
    static int ApplyToProduct(MFCUtil::CAsyncOpDialog* dialog, int value);
    // User-interface thread, once for each thing the worker read: the
    // directory goes into the copy the opener shows, the serial number and
    // the identity into the product, as the product's items belong to this
    // thread. A Stop drops the hand-over; the run's end then gives what was
    // read.
    void TakeWhatWasRead();

    // Written by the worker before identityUntold is set.
    Util::String serialNumber;
    Util::ProductID identity;
    std::atomic<bool> identityUntold{false};
};

class CRenameTypeDialog : public CTypeDirectoryDialog {
    Q_OBJECT
public:
    CRenameTypeDialog(CTypeable* typeable, int type, const Util::String& currentName, QWidget* parent);

    // The name is taken from the edit when the run starts, on the
    // user-interface thread.
    bool Start(int phase) override;

protected:
    bool OnInitDialog() override;
    void IdentifyProduct() override;

private:
    int type;
    Util::String currentName;
    Util::String newName;
};
