/*
 * Checks the numeric routines of CAnalysis against values worked out by hand, a direct Fourier
 * sum, or synthetic responses with known decay times. The early tests take the parts alone:
 * windows, transform, line fit, range check and level helpers. The later ones run RevTime,
 * BandPassBank and MeanDecayTime over whole responses, where a token can cancel the work.
 */
#include "roomcorrection/Analysis.h"

#include "SyntheticRoom.h"

#include "foundation/CancelToken.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <random>
#include <vector>

using Tulme::CAnalysis;

namespace {

// The forward transform by its definition, X_k = sum x_m e^(-2 pi i k m / N).
std::vector<std::complex<double>> DirectDft(const std::vector<std::complex<double>>& x)
{
    const std::size_t n = x.size();
    std::vector<std::complex<double>> out(n);
    // k * m is reduced modulo n first, which leaves the phase unchanged and keeps the angle within
    // one turn, so rounding stays small. At n = 256 the largest product, 255 * 255 = 65025,
    // becomes 1.
    for (std::size_t k = 0; k < n; ++k)
        for (std::size_t m = 0; m < n; ++m)
            out[k] += x[m] * std::polar(1.0, -2.0 * std::numbers::pi * double((k * m) % n) / double(n));
    return out;
}

}  // namespace

TEST(AnalysisTransformTest, WindowsAndTheirMeans)
{
    std::vector<double> window(4096);
    EXPECT_DOUBLE_EQ(CAnalysis::MakeWindow(window.data(), 4096, 2), 1.0);
    for (double w : window)
        ASSERT_EQ(w, 1.0);

    // Kind 0 has the Hamming figures: mean 0.54 and end value 0.54 - 0.46 = 0.08. Both ends must
    // lie strictly above 0.08, since the samples stop one step short of the ends of the curve.
    const double mean = CAnalysis::MakeWindow(window.data(), 4096, 0);
    EXPECT_NEAR(mean, 0.54, 1e-3);
    EXPECT_GT(window.front(), 0.08);
    EXPECT_GT(window.back(), 0.08);
    EXPECT_NEAR(window[2047], 1.0, 1e-6);  // the middle of the window
    CAnalysis::MakeWindow(window.data(), 4096, 1);
    EXPECT_GT(window.front(), 0.0);  // count + 1 in the denominator: never zero
}

TEST(AnalysisTransformTest, TransformOfImpulseCosineAndRandomInput)
{
    const int n = 64;
    std::vector<double> data(2 * n, 0.0);
    data[0] = 1.0;
    ASSERT_TRUE(CAnalysis::FFT(data.data(), n));
    for (int k = 0; k < n; ++k) {
        EXPECT_NEAR(data[2 * k], 1.0, 1e-12);
        EXPECT_NEAR(data[2 * k + 1], 0.0, 1e-12);
    }

    const int bin = 5;
    for (int m = 0; m < n; ++m) {
        data[2 * m] = std::cos(2.0 * std::numbers::pi * bin * m / n);
        data[2 * m + 1] = 0.0;
    }
    CAnalysis::FFT(data.data(), n);
    for (int k = 0; k < n; ++k) {
        // A real cosine splits evenly between bin 5 and its mirror 64 - 5 = 59, each of magnitude
        // 32. Only magnitudes are compared, so the sign of the exponent is left to the random
        // input below.
        const double expected = (k == bin || k == n - bin) ? n / 2.0 : 0.0;
        EXPECT_NEAR(std::hypot(data[2 * k], data[2 * k + 1]), expected, 1e-9) << k;
    }

    std::mt19937 generator(7);
    std::uniform_real_distribution<double> value(-1.0, 1.0);
    std::vector<std::complex<double>> x(256);
    for (int size : {1, 2, 256}) {
        x.resize(size);
        data.assign(2 * size, 0.0);
        for (int m = 0; m < size; ++m) {
            x[m] = {value(generator), value(generator)};
            data[2 * m] = x[m].real();
            data[2 * m + 1] = x[m].imag();
        }
        CAnalysis::FFT(data.data(), size);
        const auto expected = DirectDft(x);
        for (int k = 0; k < size; ++k) {
            EXPECT_NEAR(data[2 * k], expected[k].real(), 1e-10);
            EXPECT_NEAR(data[2 * k + 1], expected[k].imag(), 1e-10);
        }
    }
}

TEST(AnalysisTransformTest, TransformRefusesCountsThatAreNotPowersOfTwo)
{
    for (int count : {0, 3, 12, 4095}) {
        // At least one pair is allocated, so a count of 0 still comes with a valid pointer. The
        // fill of 0.5 shows that a refused call leaves the data alone.
        std::vector<double> data(2 * std::max(count, 1), 0.5);
        EXPECT_FALSE(CAnalysis::FFT(data.data(), count)) << count;
        for (double v : data)
            ASSERT_EQ(v, 0.5);
    }
}

TEST(AnalysisDecayTest, TargetDecayCurve)
{
    std::vector<double> curve(251);
    // The curve is 1.8 * 0.4 = 0.72 up to 15 Hz and 0.4 from 100 Hz on. Between them it falls
    // linearly in the logarithm of the frequency: 39 Hz is ln(39/15) / ln(100/15) = 0.5037 of the
    // way, so 0.72 - 0.5037 * 0.32 = 0.5588. A line in plain hertz would give 0.6296.
    CAnalysis::TargetDecayCurve(curve.data(), 251, 0.4, 15, 100);
    for (int f : {0, 7, 15})
        EXPECT_DOUBLE_EQ(curve[f], 0.72) << f;
    for (int f : {100, 101, 250})
        EXPECT_DOUBLE_EQ(curve[f], 0.4) << f;
    EXPECT_NEAR(curve[39], 0.5588, 5e-5);
    for (int f = 16; f <= 100; ++f)
        ASSERT_LT(curve[f], curve[f - 1]);
}

TEST(AnalysisDecayTest, DecayTimeFromCurve)
{
    const double rate = 500.0;
    std::vector<double> line(400), flat(400, -20.0);
    // The level falls 60 dB in 500 samples, one second at this rate, so the decay time is 1.0. The
    // pointer addresses the start sample, not sample 0: the same 400 values serve for the range
    // 100 to 500.
    for (int i = 0; i < 400; ++i)
        line[i] = -60.0 * i / rate;
    EXPECT_NEAR(CAnalysis::DecayTimeFromCurve(line.data(), 0, 400, rate), 1.0, 1e-9);
    // The times start at the start sample: a shift of the range keeps the slope.
    EXPECT_NEAR(CAnalysis::DecayTimeFromCurve(line.data(), 100, 500, rate), 1.0, 1e-9);
    // Zero is the answer for a curve without a usable decay: level, falling too slowly, or empty.
    EXPECT_EQ(CAnalysis::DecayTimeFromCurve(flat.data(), 0, 400, rate), 0.0);
    for (int i = 0; i < 400; ++i)
        flat[i] = -1.0 * i / rate;  // -1 dB/s: above the -2 dB/s limit
    EXPECT_EQ(CAnalysis::DecayTimeFromCurve(flat.data(), 0, 400, rate), 0.0);
    EXPECT_EQ(CAnalysis::DecayTimeFromCurve(line.data(), 0, 0, rate), 0.0);
}

TEST(AnalysisDecayTest, CheckDecayRange)
{
    // 0.001 is the answer for a rejected decay time. The long time is 35 * 0.4 = 14 s, past 30
    // targets = 12 s; it survives a 20 dB fall from head to tail but not a 10 dB one.
    struct Case {
        double head, tail, rt60, target, expected;
    } cases[] = {
        {-20.0, -40.0, 35 * 0.4, 0.4, 35 * 0.4},  // 20 dB of range: kept though long
        {-30.0, -40.0, 35 * 0.4, 0.4, 0.001},     // 10 dB and over 30 targets
        {-30.0, -40.0, 0.5, 0.4, 0.5},            // 10 dB but plausible
        {-40.0, -40.0, 0.5, 0.4, 0.001},          // no fall at all
        {-45.0, -40.0, 0.5, 0.4, 0.001},
    };
    for (const Case& c : cases) {
        std::vector<double> row(200, -35.0);
        for (int i = 0; i < 20; ++i)
            row[i] = c.head;
        for (int i = 100; i < 200; ++i)
            row[i] = c.tail;
        EXPECT_DOUBLE_EQ(CAnalysis::CheckDecayRange(c.rt60, row.data(), 200, c.target), c.expected)
            << c.head << " " << c.tail << " " << c.rt60;
    }
}

TEST(AnalysisDecayTest, LevelHelpers)
{
    std::vector<double> values{0.0, 1.0, 0.1, -1e-9};
    CAnalysis::EnergyLevels(values.data(), 4);
    EXPECT_DOUBLE_EQ(values[0], -160.0);
    EXPECT_DOUBLE_EQ(values[1], 0.0);
    EXPECT_NEAR(values[2], -20.0, 1e-12);
    EXPECT_DOUBLE_EQ(values[3], -160.0);

    std::vector<double> in(100), out(100);
    for (int i = 0; i < 100; ++i)
        in[i] = (i % 2) ? 1.0 : -1.0;
    CAnalysis::SmoothLevels(out.data(), in.data(), 100, 20);
    EXPECT_EQ(out[0], in[0]);
    EXPECT_EQ(out[99], in[99]);
    EXPECT_NEAR(out[50], -1.0 / 41.0, 1e-12);  // 20 ones and 21 minus ones
    EXPECT_NEAR(out[51], 1.0 / 41.0, 1e-12);

    double noise = 0;
    int end = 0;
    // The floor comes from samples 4 to 7, all at -40, and the end is the first level below the
    // floor plus 5 dB. Index 3 at -30 is still above that.
    std::vector<double> levels{0, -10, -20, -30, -40, -40, -40, -40};
    CAnalysis::FindNoiseFloor(noise, end, levels.data(), 8, 4, 8, 0);
    EXPECT_DOUBLE_EQ(noise, -40.0);
    EXPECT_EQ(end, 4);  // the first level below -35
    CAnalysis::FindNoiseFloor(noise, end, levels.data(), 8, 4, 8, 7);
    EXPECT_EQ(end, 7);  // nothing below: the start

    double slope = 0, intercept = 0;
    std::vector<double> line{5, 3, 1, -1};
    // The first value belongs to time 2, so the line through (2, 5) with slope -2 meets time 0 at
    // 5 + 2 * 2 = 9.
    CAnalysis::RegressionOverTime(slope, intercept, line.data(), 2, 6, 1.0);
    EXPECT_NEAR(slope, -2.0, 1e-12);
    EXPECT_NEAR(intercept, 9.0, 1e-12);
}

TEST(AnalysisDecayTest, RevTimeMeasuresBandDecays)
{
    for (double Fs : {3000.0, 2756.25}) {
        for (const TestSupport::Mode& mode : {TestSupport::Mode{500, 0.3}, TestSupport::Mode{700, 1.0},
                                               TestSupport::Mode{890, 2.0}}) {
            const auto response = TestSupport::SyntheticResponse({mode}, Fs);
            Util::CancelToken running;
            double rt60 = 0.0;
            CAnalysis::RevTime(&rt60, response.data(), int(response.size()), &mode.frequency, 1, Fs, running);
            EXPECT_NEAR(rt60, mode.rt60, 0.1 * mode.rt60) << Fs << " Hz, " << mode.frequency << " Hz";
        }
    }
}

TEST(AnalysisDecayTest, RevTimeHonoursACancelAndDegenerateResponses)
{
    const auto response = TestSupport::SyntheticResponse({{600, 0.5}}, 3000.0);
    const double centres[] = {600, 700};
    double rt60[] = {-1.0, -1.0};
    Util::CancelToken running;
    // Cancelled before the call, so the -1.0 marks must survive in both bands.
    running.Cancel();
    CAnalysis::RevTime(rt60, response.data(), int(response.size()), centres, 2, 3000.0, running);
    EXPECT_EQ(rt60[0], -1.0);
    EXPECT_EQ(rt60[1], -1.0);

    Util::CancelToken going;
    for (int n : {0, 1, 100, 4096}) {
        const double mean = CAnalysis::MeanDecayTime(response.data(), n, 3000.0, going);
        EXPECT_TRUE(std::isfinite(mean)) << n;
        EXPECT_GE(mean, 0.0) << n;
    }
    // Silence has no peak to scale by and no slope to fit; the mean must still come out finite.
    const std::vector<double> silence(16384, 0.0);
    EXPECT_TRUE(std::isfinite(CAnalysis::MeanDecayTime(silence.data(), 16384, 3000.0, going)));
}

TEST(AnalysisDecayTest, BandBankGivesEachBandExactly)
{
    const auto response = TestSupport::SyntheticResponse({{520, 0.6}, {700, 0.9}, {870, 0.4}}, 2756.25, 3000);
    const double centres[] = {500, 515, 700, 890};
    std::vector<double> bank(4 * 3000);
    // Each band fills a row of 3000 samples, so sample i of band b is at b * 3000 + i. The rows
    // must equal the single filter's output exactly, not just nearly.
    CAnalysis::BandPassBank(bank.data(), response.data(), 3000, centres, 4, 2756.25, 0.25);
    std::vector<double> one(3000);
    for (int b = 0; b < 4; ++b) {
        CAnalysis::BandPass(one.data(), response.data(), 3000, centres[b], 2756.25, 0.25);
        for (int i = 0; i < 3000; ++i)
            ASSERT_EQ(bank[b * 3000 + i], one[i]) << centres[b] << " Hz, sample " << i;
    }

    // The mean decay over 500 to 890 Hz is the mean of the bands' decay times.
    const auto room = TestSupport::SyntheticResponse({{560, 0.5}, {650, 0.5}, {800, 0.5}}, 3000.0);
    // 27 bands in steps of 15 Hz: 500 + 15 * 26 = 890.
    std::vector<double> all(27);
    std::vector<double> times(27);
    for (int i = 0; i < 27; ++i)
        all[i] = 500.0 + 15.0 * i;
    Util::CancelToken running;
    CAnalysis::RevTime(times.data(), room.data(), int(room.size()), all.data(), 27, 3000.0, running);
    double mean = 0.0;
    CAnalysis::Mean(mean, times.data(), 27);
    EXPECT_DOUBLE_EQ(CAnalysis::MeanDecayTime(room.data(), int(room.size()), 3000.0, running), mean);
}
