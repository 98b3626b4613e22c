// The IIR filter and the fractional-octave band-pass built from it.

#include "roomcorrection/Analysis.h"

#include "foundation/Stream.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

namespace Tulme {

void CAnalysis::Filter(double* y, const double* b, const double* a, const double* x, int coefficientCount, int n)
{
    if (a[0] == 0.0 && TraceDiagnostics())
        Util::GetTraceStream().PrintLine("dblA[0] in Filter() = 0.0!!!!");
    for (int i = 0; i < n; ++i) {
        const int order = std::min(i, coefficientCount - 1);
        double sum = 0.0;
        for (int j = 0; j <= order; ++j)
            sum += b[j] * x[i - j];
        for (int j = 1; j <= order; ++j)
            sum -= a[j] * y[i - j];
        y[i] = sum;
    }
}

namespace {

struct Section {
    double b[3];
    double a[3];
};

// The bilinear transform s = (1 - 1/z) / (1 + 1/z) of N(s) / D(s), both listed
// from s^2 down.
Section Bilinear(double alpha, double beta, double gamma, double delta, double epsilon, double zeta)
{
    const double c = delta + epsilon + zeta;
    return {{(alpha + beta + gamma) / c, (2.0 * gamma - 2.0 * alpha) / c, (alpha - beta + gamma) / c},
            {1.0, (2.0 * zeta - 2.0 * delta) / c, (delta - epsilon + zeta) / c}};
}

}  // namespace

namespace {

// The ten sections of a band: five high-pass sections at the lower edge, then
// five low-pass sections at the upper edge.
std::vector<Section> BandSections(double centre, double Fs, double octaves)
{
    const double pi = std::numbers::pi;
    const double u = std::tan(pi * centre * std::pow(2.0, -octaves / 2.0) / Fs);
    const double v = std::tan(pi * centre * std::pow(2.0, octaves / 2.0) / Fs);
    std::vector<Section> sections;
    for (int k = 1; k <= 5; ++k) {
        const double q = 1.0 / (2.0 * std::cos((2 * k - 1) * pi / 20.0));
        sections.push_back(Bilinear(1.0, 0.0, 0.0, 1.0, u / q, u * u));
    }
    for (int k = 1; k <= 5; ++k) {
        const double q = 1.0 / (2.0 * std::cos((2 * k - 1) * pi / 20.0));
        sections.push_back(Bilinear(0.0, 0.0, v * v, 1.0, v / q, v * v));
    }
    return sections;
}

}  // namespace

void CAnalysis::BandPass(double* out, const double* in, int n, double centre, double Fs, double octaves)
{
    if (n <= 0)
        return;
    std::vector<double> stage(in, in + n);
    for (const Section& section : BandSections(centre, Fs, octaves)) {
        Filter(out, section.b, section.a, stage.data(), 3, n);
        std::copy(out, out + n, stage.begin());
    }
}

void CAnalysis::BandPassBank(double* out, const double* in, int n, const double* centres, int bands, double Fs,
                             double octaves)
{
    if (n <= 0 || bands <= 0)
        return;
    // The bands run side by side, sample by sample, so that their independent
    // recursions overlap. The sums are taken in Filter's order (a missing
    // history term adds a zero), so every band comes out exactly as BandPass
    // gives it.
    const std::size_t width = std::size_t(bands);
    std::vector<std::vector<Section>> sections(width);
    for (std::size_t band = 0; band < width; ++band)
        sections[band] = BandSections(centres[band], Fs, octaves);
    // Both are written whole before they are read.
    auto x = std::make_unique_for_overwrite<double[]>(std::size_t(n) * width);
    auto y = std::make_unique_for_overwrite<double[]>(std::size_t(n) * width);
    for (int i = 0; i < n; ++i)
        std::fill_n(x.get() + std::size_t(i) * width, width, in[i]);
    std::vector<double> b0(width), b1(width), b2(width), a1(width), a2(width);
    std::vector<double> x1(width), x2(width), y1(width), y2(width);
    for (std::size_t s = 0; s < sections.front().size(); ++s) {
        for (std::size_t band = 0; band < width; ++band) {
            const Section& section = sections[band][s];
            b0[band] = section.b[0];
            b1[band] = section.b[1];
            b2[band] = section.b[2];
            a1[band] = section.a[1];
            a2[band] = section.a[2];
        }
        std::fill(x1.begin(), x1.end(), 0.0);
        std::fill(x2.begin(), x2.end(), 0.0);
        std::fill(y1.begin(), y1.end(), 0.0);
        std::fill(y2.begin(), y2.end(), 0.0);
        for (int i = 0; i < n; ++i) {
            const double* __restrict xi = x.get() + std::size_t(i) * width;
            double* __restrict yi = y.get() + std::size_t(i) * width;
            for (std::size_t band = 0; band < width; ++band) {
                double sum = 0.0;
                sum += b0[band] * xi[band];
                sum += b1[band] * x1[band];
                sum += b2[band] * x2[band];
                sum -= a1[band] * y1[band];
                sum -= a2[band] * y2[band];
                yi[band] = sum;
                x2[band] = x1[band];
                x1[band] = xi[band];
                y2[band] = y1[band];
                y1[band] = sum;
            }
        }
        std::swap(x, y);
    }
    for (std::size_t band = 0; band < width; ++band)
        for (int i = 0; i < n; ++i)
            out[band * std::size_t(n) + std::size_t(i)] = x[std::size_t(i) * width + band];
}

}  // namespace Tulme
