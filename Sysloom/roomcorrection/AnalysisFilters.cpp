// The IIR filter and the fractional-octave band-pass built from it.

#include "roomcorrection/Analysis.h"

#include "foundation/Stream.h"

#include <algorithm>
#include <cmath>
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

void CAnalysis::BandPass(double* out, const double* in, int n, double centre, double Fs, double octaves)
{
    if (n <= 0)
        return;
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
    std::vector<double> stage(in, in + n);
    for (const Section& section : sections) {
        Filter(out, section.b, section.a, stage.data(), 3, n);
        std::copy(out, out + n, stage.begin());
    }
}

}  // namespace Tulme
