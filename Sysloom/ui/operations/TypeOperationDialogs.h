#pragma once

// The operations on a product's stored user types: delete one (or all),
// read the type directory and serial number again, and rename one. Each runs
// in the operation frame in place of its identification step, on the typeable
// part of the list that opened it.

#include "ui/operations/OrletDialog.h"
#include "foundation/ProductID.h"

#include <atomic>

class CDeleteTypeDialog : public COrletDialog {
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

    CTypeable* typeable;
    int type;
};

class CRefreshTypeInfoDialog : public COrletDialog {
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
    // directory (read into the working copy) goes into the copy the opener
    // shows, the serial number and the identity into the product, as the
    // product's items belong to this thread. A Stop drops the hand-over; the
    // run's end then gives what was read.
    void TakeWhatWasRead();

    // The copy of the window that opened the operation, which it may read
    // at any time: only the user-interface thread writes it.
    CTypeable* typeable;
    std::atomic<bool> directoryUntold{false};
    // Written by the worker before identityUntold is set.
    Util::String serialNumber;
    Util::ProductID identity;
    std::atomic<bool> identityUntold{false};
};

class CRenameTypeDialog : public COrletDialog {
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
    CTypeable* typeable;
    int type;
    Util::String currentName;
    Util::String newName;
};
