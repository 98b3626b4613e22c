/*
 * Packs a correction filter into four 24-bit words and applies its magnitude response to an array
 * of gains. Both read the public Fr, Fe and Fc, and GetResponse derives its coefficients anew on
 * each call, so edits to those fields take effect at once. A filter with an owner takes itself off
 * that profile's list when destroyed.
 */
#include "roomcorrection/Biquad.h"

#include "roomcorrection/Profile.h"
#include "roomcorrection/Windows.h"

#include <cmath>
#include <complex>
#include <numbers>

namespace Tulme {

// Copies the values but takes the owner from the argument; the copy is not entered in that owner's
// list here.
CBiquad::CBiquad(CProfile* owner, const CBiquad& source)
    : RT60(source.RT60), TRT60(source.TRT60), Fr(source.Fr), Fe(source.Fe), G(source.G), Fp(source.Fp),
      Fc(source.Fc), channels(source.channels), owner(owner)
{
}

CBiquad::~CBiquad()
{
    if (owner)
        owner->RemoveFilter(this);
    CPlotMeasurementForm::NotifyProfileChange(FilterDeleting);
}

void CBiquad::Pack(int index, std::uint32_t words[4]) const
{
    constexpr std::uint32_t mask = 0xFFFFFF;
    const auto word = [](double value) { return std::uint32_t(std::int64_t(value)) & mask; };
    // Index 2 with channels = 1 gives 0x024001.
    words[0] = (std::uint32_t(index) * 65536u + 0x4000u + (channels & 0xFFu)) & mask;
    words[1] = (std::uint32_t(Fc) * 65536u + word(10.0 * Fr) * 256u + word(10.0 * Fe)) & mask;
    words[2] = word(Fr * 655360.0);
    words[3] = word(Fe * 655360.0);
}

void CBiquad::GetResponse(double* array, int count, double Fs) const
{
    if (!(Fs > 0.0))
        return;
    const double pi = std::numbers::pi;
    const double e = -std::cos(2.0 * pi * Fc / Fs);
    const auto allPass = [pi, Fs](double bandwidth) {
        const double t = std::tan(pi * bandwidth / Fs);
        return 1.0 + t == 0.0 ? 0.0 : (1.0 - t) / (1.0 + t);
    };
    const double f = allPass(Fr);
    const double g = allPass(Fe);
    const double d0 = 1.0 + e * (g + 1.0) + g;
    // t is the section's gain at 0 Hz; dividing by it leaves array[0] unchanged. A nearly zero d0
    // would make the quotient blow up, so t is then 1.
    const double t = std::fabs(d0) < 1e-15 ? 1.0 : (1.0 + e * (f + 1.0) + f) / d0;
    for (int i = 0; i < count; ++i) {
        const double omega = 2.0 * pi * (256.0 * i / count) / Fs;
        const std::complex<double> z1 = std::polar(1.0, -omega);
        const std::complex<double> z2 = std::polar(1.0, -2.0 * omega);
        const std::complex<double> n = 1.0 + e * (f + 1.0) * z1 + f * z2;
        const std::complex<double> d = 1.0 + e * (g + 1.0) * z1 + g * z2;
        array[i] *= std::abs(n / d) / t;
    }
}

}  // namespace Tulme
