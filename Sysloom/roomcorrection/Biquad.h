#pragma once

// One correction filter of a profile: a pole-zero section with its zeros on a
// measured room mode (bandwidth Fr) and its poles at the bandwidth the target
// decay gives (Fe), acting on the output channels of its mask.

#include <cstdint>

namespace Tulme {

class CProfile;

class CBiquad {
public:
    explicit CBiquad(CProfile* owner) : owner(owner) {}
    CBiquad(CProfile* owner, const CBiquad& source);
    // Leaves the owner's list and announces the deletion.
    virtual ~CBiquad();
    CBiquad(const CBiquad&) = delete;
    CBiquad& operator=(const CBiquad&) = delete;

    CProfile* GetOwner() const { return owner; }

    // The four 24-bit words of the filter at index k of its profile.
    void Pack(int index, std::uint32_t words[4]) const;
    // Multiplies array[i] by the magnitude response at 256 i / count Hz.
    void GetResponse(double* array, int count, double Fs) const;

    double RT60 = 0.0;   // s, the decay measured at Fc
    double TRT60 = 0.0;  // s, the target decay at Fc
    double Fr = 0.0;     // Hz, the measured mode's bandwidth
    double Fe = 0.0;     // Hz, the bandwidth it is to have
    double G = 0.0;      // dB, negative for a cut
    double Fp = 0.0;     // Hz, sqrt(Fr Fe) in single precision
    int Fc = 0;          // Hz
    std::uint32_t channels = 0;  // bit k: acts on output channel k (bits 0..7)

private:
    CProfile* owner;
};

}  // namespace Tulme
