#include "ControllerOnLine.h"

#include "comms/MaintenanceData.h"
#include "foundation/ProductID.h"

namespace TestSupport {

ControllerOnLine::ControllerOnLine(const std::string& identity)
    : simulated(identity + "\rS/N 10001"), loader(simulated, [&identity] {
          // The boot loader runs as the model's does: probed the model's way,
          // with sector-numbered blocks where the model uses them.
          BootLoader::Options options;
          options.idAnswer = identity;
          const int model = Util::ProductID(identity.c_str()).GetModelNumber();
          options.probe = static_cast<BootLoader::Probe>(Maintenance::ProbeFor(model));
          options.sector = Maintenance::UsesSectorProtocol(identity.c_str(), model);
          if (identity.rfind(Maintenance::hovanCode, 0) == 0)
              options.code = Maintenance::hovanCode;
          return options;
      }())
{
    simulated.SetHandler("%%", [](const std::string&) { return std::string("TEST MODE"); });
    simulated.SetHandler("%C", [this](const std::string&) {
        std::string list;
        for (const std::string& code : cards)
            list += code + "\r\n";
        return list;
    });
}

ControllerOnLine::~ControllerOnLine()
{
    simulated.SetHandler("%%", {});
    simulated.SetHandler("%C", {});
}

void ControllerOnLine::SetCards(std::vector<std::string> codes)
{
    auto lock = simulated.Lock();
    cards = std::move(codes);
}

void ControllerOnLine::TakeUpSettings()
{
    constexpr int settingsArea = 0x0003, cardArea = 0x0007;
    std::vector<unsigned char> settings = loader.Memory(settingsArea);
    settings.resize(32);
    loader.SetMemory(cardArea, std::move(settings));
}

}  // namespace TestSupport
