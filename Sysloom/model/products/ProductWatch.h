#pragma once

// A watch on a product, held by what keeps the product beyond a call (a
// window or page open on it): before anything of the product goes, the watch
// is told, once, while the product and the system around it are still whole
// (at the start of the product's teardown, and before a document's products
// all go). The holder lets go of the product there; afterwards the watch
// answers that it is gone. User-interface thread only.

#include <exception>
#include <functional>

class CProduct;

// Thrown out of a call that holds a product when a run inside it took the
// product away (a fetch offered as the product was inserted, stopped or
// failed, put the system back as it was, in new products): the frames that
// held it are left without touching it, up to the one that made it.
class CProductGone : public std::exception {
public:
    const char* what() const noexcept override { return "The product went during the call."; }
};

class CProductWatch {
public:
    // going (may be empty) runs when the product is about to go.
    CProductWatch(const CProduct& product, std::function<void()> going);
    ~CProductWatch();
    CProductWatch(const CProductWatch&) = delete;
    CProductWatch& operator=(const CProductWatch&) = delete;

    // Whether the product has gone, or is about to.
    bool IsGone() const { return gone; }

    // Tells every watch of the product that it goes, one after the other; a
    // watch made or ended meanwhile is told or passed over as it stands then.
    static void TellGoing(const CProduct& product);

private:
    const CProduct* product;
    std::function<void()> going;
    bool gone = false;
};
