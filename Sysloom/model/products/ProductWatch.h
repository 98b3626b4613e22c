#pragma once

// The one way anything that holds a product, a card or a connector beyond a
// call learns that it went: a watch on it. A window, page or list open on
// one, and every frame that holds one across a nested run (a modal window, a
// question, an operation's window), holds one. A product's watches are told,
// once, while the product and the system around it are still whole (at the
// start of the product's teardown, and before a document's products all go);
// a card's and a connector's when their product goes that way, or when they
// themselves go. Whatever is deleted tells the watches still left on it from
// its destructor, before its memory is given back: no watch outlives what it
// watches untold, and something new made at the same address is never taken
// for what went. A holder with something to let go of (a window to close, a
// row to drop) gives the watch what to run then. After a nested run the frame
// asks the watch before it reads what it holds again; what went is never
// touched. Watches are made, asked and told on the user-interface thread;
// anything unwatched may go on any thread.

#include <functional>

class CCard;
class CConnection;
class CProduct;

// A watch on one object of the model, told by the object (or its product).
template <class Watched>
class CWatch {
public:
    // Watches nothing: never gone.
    CWatch() = default;
    // going (may be empty) runs when the object is about to go. A null
    // object watches nothing.
    explicit CWatch(const Watched* watched, std::function<void()> going = {});
    ~CWatch();
    CWatch(CWatch&& other) noexcept;
    CWatch& operator=(CWatch&& other) noexcept;
    CWatch(const CWatch&) = delete;
    CWatch& operator=(const CWatch&) = delete;

    // Whether the object has gone, or is about to.
    bool IsGone() const { return gone; }
    // The object while it stands; null once it went, or when none is watched.
    Watched* Get() const { return gone ? nullptr : const_cast<Watched*>(watched); }

    // Tells every watch of the object that it goes, one after the other; a
    // watch made or ended meanwhile is told or passed over as it stands then.
    static void TellGoing(const Watched& object);

private:
    void Register();
    void Unregister();
    void TakePlaceOf(CWatch& other);

    const Watched* watched = nullptr;
    std::function<void()> going;
    bool gone = false;
};

using CProductWatch = CWatch<CProduct>;

// A card or a connector held beyond a call, watched itself and through its
// product: gone when it went, when its product went, or (a connector) when
// its product no longer holds it. going runs once, at the first of these it
// is told of. An unowned one is gone only when it goes itself.
template <class Part>
class CPartWatch {
public:
    CPartWatch() = default;
    explicit CPartWatch(const Part* part, std::function<void()> going = {});

    bool IsGone() const;

private:
    const Part* part = nullptr;
    CWatch<Part> own;
    CProductWatch owner;
};

using CCardWatch = CPartWatch<CCard>;
using CConnectorWatch = CPartWatch<CConnection>;
