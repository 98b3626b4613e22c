#pragma once

// A controller on a pseudo-terminal: its boot loader with memory, and the
// text firmware's test mode and card list. The program finds it as a serial
// port when the port's device names the pseudo-terminal.

#include "BootLoader.h"
#include "support/serial/SimulatedProduct.h"

#include <string>
#include <vector>

class CProduct;

namespace TestSupport {

class ControllerOnLine {
public:
    // identity: the model name the product answers "ID" with; its boot
    // loader runs with the options (the model's own by default).
    explicit ControllerOnLine(const std::string& identity);
    ControllerOnLine(const std::string& identity, BootLoader::Options options);
    ~ControllerOnLine();

    const std::string& Path() const { return simulated.SlavePath(); }
    SimulatedProduct& Simulated() { return simulated; }
    BootLoader& Loader() { return loader; }
    // The card lines the product lists in test mode ("DS07 1", ...), one
    // answer sent whole at the line's pace, ended by an empty line.
    void SetCards(std::vector<std::string> codes);
    // The cards fitted in the product of the document that stands for this
    // one, listed as the product lists them: its code, two blanks and its
    // number (its instance + 1).
    void SetCardsOf(const CProduct& product);
    // The product takes up the settings a store wrote, as after its restart:
    // a Tavin shows the first 32 bytes of its settings in its card area.
    void TakeUpSettings();

private:
    SimulatedProduct simulated;
    BootLoader loader;
    std::vector<std::string> cards;
};

}  // namespace TestSupport
