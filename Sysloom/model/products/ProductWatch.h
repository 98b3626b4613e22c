#pragma once

// The one way anything that holds a product beyond a call learns that the
// product went: a watch on it. A window or page open on the product, and
// every frame that holds a product or one of its connectors across a nested
// run (a modal window, a question, an operation's window), holds one. The
// watch is told, once, while the product and the system around it are still
// whole (at the start of the product's teardown, and before a document's
// products all go); a holder with something to let go of (a window to close)
// gives the watch what to run then. After a nested run the frame asks the
// watch before it reads the product again; a gone product is never touched.
// User-interface thread only.

#include <functional>

class CConnection;
class CProduct;

class CProductWatch {
public:
    // Watches nothing: never gone.
    CProductWatch() = default;
    // going (may be empty) runs when the product is about to go. A null
    // product watches nothing.
    explicit CProductWatch(const CProduct* product, std::function<void()> going = {});
    ~CProductWatch();
    CProductWatch(CProductWatch&& other) noexcept;
    CProductWatch& operator=(CProductWatch&& other) noexcept;
    CProductWatch(const CProductWatch&) = delete;
    CProductWatch& operator=(const CProductWatch&) = delete;

    // Whether the product has gone, or is about to.
    bool IsGone() const { return gone; }
    // The product while it stands; null once it went, or when none is watched.
    CProduct* Get() const { return gone ? nullptr : const_cast<CProduct*>(product); }

    // Tells every watch of the product that it goes, one after the other; a
    // watch made or ended meanwhile is told or passed over as it stands then.
    static void TellGoing(const CProduct& product);

private:
    void Register();
    void Unregister();

    const CProduct* product = nullptr;
    std::function<void()> going;
    bool gone = false;
};

// A connector held across a nested run, watched through its owner: gone when
// its owner went, or when the owner no longer holds it (a card taken out
// took it). An unowned connector is never gone.
class CConnectorWatch {
public:
    explicit CConnectorWatch(const CConnection* connector);

    bool IsGone() const;

private:
    const CConnection* connector;
    CProductWatch owner;
};
