#include "model/RmsWindowSums.h"

#include "model/HarmonicAnalysis.h"
#include "model/HarmonicTables.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

// Windows between looks at the cancel flag.
constexpr int kPass = 1024;

// A little more than the relative rounding of a product or a sum of positive terms, for upper bounds.
constexpr double kUp = 1 + 0x1p-40;

// Runs of windows whose fundamental may be exactly zero: the per-window analysis decides them.
struct DoubtfulRun {
    int begin = 0;
    int count = 0;
};

// Acc holds the squares of raw values summed over a pass and N times a window's sum without overflow.
template <typename Acc>
class CExactSums {
public:
    CExactSums(double a, double b, const CHarmonicTables& tables, int origin)
        : m_a(a),
          m_b(b),
          m_tables(tables),
          m_N(tables.GetSamplesPerCycle()),
          m_origin(origin),
          m_aPerN(a / m_N),
          m_aaPerN(a * a / m_N),
          m_phaseCos(static_cast<size_t>(m_N)),
          m_phaseSin(static_cast<size_t>(m_N))
    {
        // The least |S| for which the analysis's single-precision real part or double imaginary part
        // cannot come out zero, nor vanish when scaled by k: with d the rounding of S and (2 absSum + d)
        // the scale, (2 absSum + d)(N 2^-23 + N 2^-51 + 2e-9) + 2 d + 2e-30 / k, a line in absSum. Taking
        // the phase from the record instead of the window adds twice the tables' distance from exact
        // turns, under 1e-14 a value, given ten times over.
        const double bounds = m_N * 0x1p-23 + m_N * 0x1p-51 + 2e-9;
        const double k = std::sqrt(2.0) / m_N;
        const double rounding = m_N * 0x1p-45;
        m_neededSlope = (2.0 + rounding) * bounds + 2.0 * rounding + 2e-13;
        m_neededFloor = 1e-300 * bounds + 2e-300 + 2e-30 / k;
        for (int i = 0; i < m_N; ++i) {
            m_phaseCos[static_cast<size_t>(i)] = tables.Cos(i);
            m_phaseSin[static_cast<size_t>(i)] = -tables.Sin(i);
        }
    }

    // One pass over the windows: each window's integer sums slide on by the entering and the leaving
    // sample and give its sum of squares; its fundamental slides on with them and is checked a run of
    // windows at a time.
    template <typename T>
    bool Run(const CSampleArray<std::int16_t>& raw, const T* r, int begin, int end, float* out,
             const std::atomic<bool>* cancel)
    {
        Window w;
        for (int s = std::max(begin - m_N + 1, m_origin); s <= begin; ++s)
            w.Enter(static_cast<std::int64_t>(r[s]));
        Phase t = PhaseAt(r, begin, w.magnitude);
        int k = begin % m_N;  // the phase of the window's last sample
        double squares[kRun];
        std::int64_t magnitudes[kRun];
        for (int j0 = begin; j0 < end; j0 += kRun) {
            if ((j0 - begin) % kPass == 0 && cancel != nullptr && cancel->load(std::memory_order_relaxed))
                return false;
            const int j1 = std::min(end, j0 + kRun);
            const double size = std::fabs(t.re) + std::fabs(t.im);
            std::int64_t steps = 0;
            for (int j = j0; j < j1; ++j) {
                if (j != begin) {
                    const std::int64_t entering = r[j];
                    const std::int64_t leaving = RawAt(r, j - m_N);
                    w.Enter(entering);
                    w.Leave(leaving);
                    const std::int64_t d = entering - leaving;
                    steps += std::llabs(d);
                    k = k + 1 == m_N ? 0 : k + 1;
                    t.re += static_cast<double>(d) * m_phaseCos[static_cast<size_t>(k)];
                    t.im += static_cast<double>(d) * m_phaseSin[static_cast<size_t>(k)];
                }
                out[j - begin] = RoundedSumOfSquares(w.sum1, w.sum2);
                squares[j - j0] = t.re * t.re + t.im * t.im;
                magnitudes[j - j0] = w.magnitude;
            }
            // Each slide rounds a product and a sum, neither larger than the phase's size and the steps.
            t.error += (j1 - j0) * 0x1p-52 * (size + t.error + 3.0 * static_cast<double>(steps));
            if (!CheckRun(j0, j1 - j0, squares, magnitudes, t.error) && t.error > 0.0)
                t = PhaseAt(r, j1 - 1, w.magnitude);  // no rounding carried on where the margin is thin
        }
        return DecideDoubtful(raw, begin, out);
    }

private:
    // Windows checked together: the least fundamental against the largest magnitude's need.
    static constexpr int kRun = 16;

    // The exact integer sums of a window's raw values (padding counts as raw 0).
    struct Window {
        std::int64_t sum1 = 0;
        Acc sum2 = 0;
        std::int64_t magnitude = 0;
        void Enter(std::int64_t v)
        {
            sum1 += v;
            sum2 += static_cast<Acc>(v) * v;
            magnitude += std::llabs(v);
        }
        void Leave(std::int64_t v)
        {
            sum1 -= v;
            sum2 -= static_cast<Acc>(v) * v;
            magnitude -= std::llabs(v);
        }
    };

    // A window's fundamental in raw counts with the phase of the record, not of the window:
    // sum r_u e^{-j 2pi u / N} over its samples u. Referred to the window's start, as the analysis
    // does, it only turns, so its magnitude is the analysis's over |a| (b adds a whole cycle of turns,
    // which is zero); and sliding on adds the entering less the leaving count at one phase.
    struct Phase {
        double re = 0.0;
        double im = 0.0;
        double error = 0.0;  // the most the rounding moved it from the sum with the tables' values
    };

    // Summed afresh for the window ending at j, in four partial sums that do not wait on one another.
    template <typename T>
    Phase PhaseAt(const T* r, int j, std::int64_t magnitude) const
    {
        const int first = std::max(j - m_N + 1, m_origin);
        double re[4] = {};
        double im[4] = {};
        int k = first % m_N;
        for (int u = first; u <= j; ++u) {
            const double x = static_cast<double>(r[u]);
            re[(u - first) & 3] += x * m_phaseCos[static_cast<size_t>(k)];
            im[(u - first) & 3] += x * m_phaseSin[static_cast<size_t>(k)];
            k = k + 1 == m_N ? 0 : k + 1;
        }
        Phase t;
        t.re = (re[0] + re[1]) + (re[2] + re[3]);
        t.im = (im[0] + im[1]) + (im[2] + im[3]);
        t.error = (m_N + 4) * 0x1p-52 * static_cast<double>(magnitude);
        return t;
    }

    template <typename T>
    std::int64_t RawAt(const T* r, int s) const
    {
        return s < m_origin ? 0 : static_cast<std::int64_t>(r[s]);
    }

    // The sum of squares of the N values of a window from the sums of its raw integers, rounded to
    // single precision as the exact value would be. In double first: N times the spread of r about its
    // mean (an exact integer) and the mean of x, two terms that are never negative, so an offset far
    // larger than the wave loses nothing to cancellation. Only a value within its own rounding of a
    // halfway point between two floats (integer sums of a record scaled by 1 often are one) is summed
    // exactly.
    float RoundedSumOfSquares(std::int64_t sum1, Acc sum2) const
    {
        const Acc spread = static_cast<Acc>(m_N) * sum2 - static_cast<Acc>(sum1) * sum1;
        const double scaledMean = m_aPerN * static_cast<double>(sum1);
        const double mean = scaledMean + m_b;
        const double q = m_aaPerN * static_cast<double>(spread) + m_N * (mean * mean);
        const float rounded = static_cast<float>(q);
        // Far from a halfway point in the bits of q, unless the mean lost much to cancellation: then the
        // rounding is surely right.
        const double offsets = std::fabs(scaledMean) + std::fabs(m_b);
        const std::uint64_t below = std::bit_cast<std::uint64_t>(q) & ((std::uint64_t{1} << 29) - 1);
        const std::uint64_t half = std::uint64_t{1} << 28;
        if ((below > half ? below - half : half - below) > (std::uint64_t{1} << 20) &&
            offsets <= 0x1p16 * std::fabs(mean) && q >= 0x1p-120)
            return rounded;
        const double error = q * 0x1p-46 + m_N * std::fabs(mean) * offsets * 0x1p-49;
        const double fromRounded = std::fabs(q - static_cast<double>(rounded));
        const double halfStep = HalfFloatStep(rounded, q);
        if (!(std::fabs(fromRounded - halfStep) <= error))
            return rounded;  // not near a halfway point (or not finite)
        return ExactlyRounded(sum1, sum2, q);
    }

    // Half the distance from f (a sum of squares: finite, never negative) to the next float towards
    // `side`.
    static double HalfFloatStep(float f, double side)
    {
        const std::uint32_t bits = std::bit_cast<std::uint32_t>(f);
        if (side < static_cast<double>(f) && bits == 0)
            return 0.0;
        const float next = std::bit_cast<float>(side > static_cast<double>(f) ? bits + 1 : bits - 1);
        return std::fabs(static_cast<double>(next) - static_cast<double>(f)) / 2;
    }

    // a^2 sum2 + 2ab sum1 + N b^2 as an unevaluated sum of doubles, each product split exactly, then
    // rounded once to single precision. Exact whenever the products are, which is when a halfway point
    // can be hit at all.
    float ExactlyRounded(std::int64_t sum1, Acc sum2, double fallback) const
    {
        const double squares = static_cast<double>(sum2);
        if (static_cast<Acc>(squares) != sum2 || std::fabs(squares) >= 0x1p53)
            return static_cast<float>(fallback);
        const double aa = m_a * m_a;
        const double aaLow = std::fma(m_a, m_a, -aa);
        const double ab = 2.0 * m_a * m_b;
        const double abLow = std::fma(2.0 * m_a, m_b, -ab);
        const double bb = m_b * m_b;
        const double bbLow = std::fma(m_b, m_b, -bb);
        const double s1 = static_cast<double>(sum1);
        const double n = m_N;
        double terms[9] = {aa * squares, 0.0, aaLow * squares, ab * s1, 0.0, abLow * s1, bb * n, 0.0, bbLow * n};
        terms[1] = std::fma(aa, squares, -terms[0]);
        terms[4] = std::fma(ab, s1, -terms[3]);
        terms[7] = std::fma(bb, n, -terms[6]);
        // Compensated summation; then the pair (hi, lo) is rounded as their exact sum would be.
        double sum = 0.0;
        double compensation = 0.0;
        for (const double v : terms) {
            const double t = sum + v;
            compensation += std::fabs(sum) >= std::fabs(v) ? (sum - t) + v : (v - t) + sum;
            sum = t;
        }
        const double hi = sum + compensation;
        const double lo = compensation - (hi - sum);
        float rounded = static_cast<float>(hi);
        const double away = hi - static_cast<double>(rounded);
        if (lo != 0.0 && away != 0.0 && std::fabs(away) == HalfFloatStep(rounded, hi) && (lo > 0.0) == (away > 0.0))
            rounded = std::bit_cast<float>(std::bit_cast<std::uint32_t>(rounded) + (away > 0.0 ? 1 : -1));
        return rounded;
    }

    // Whether the windows [j0, j0 + count) all have a fundamental the analysis cannot make zero: the
    // least of them against the need of the largest magnitude (the need grows with it), and where that
    // fails window by window, leaving the doubtful ones to the per-window analysis.
    bool CheckRun(int j0, int count, const double* squares, const std::int64_t* magnitudes, double error)
    {
        double least = squares[0];
        std::int64_t largest = magnitudes[0];
        for (int i = 1; i < count; ++i) {
            least = std::min(least, squares[i]);
            largest = std::max(largest, magnitudes[i]);
        }
        if (Holds(least, largest, error))
            return true;
        for (int i = 0; i < count; ++i) {
            if (magnitudes[i] == 0 && m_b == 0.0)
                continue;  // nothing but zeros: a zero sum of squares, and no RMS either way
            if (!Holds(squares[i], magnitudes[i], error))
                AddDoubtful(j0 + i);
        }
        return false;
    }

    // Whether a fundamental of squared size `squares` in raw counts, computed within `error`, is surely
    // above the least that the analysis's rounding cannot make zero for a window of that magnitude.
    bool Holds(double squares, std::int64_t magnitude, double error) const
    {
        const double bound = Needed(AbsSum(magnitude)) + std::fabs(m_a) * error;
        return squares * (m_a * m_a) * (1 - 0x1p-48) > bound * bound * (1 + 0x1p-48);
    }

    // A bound on the sum of the window's absolute values, and the least |S| that the analysis's
    // rounding cannot make zero for it: both grow with the magnitude.
    double AbsSum(std::int64_t magnitude) const
    {
        return (std::fabs(m_a) * static_cast<double>(magnitude) + m_N * std::fabs(m_b)) * kUp;
    }
    double Needed(double absSum) const { return m_neededSlope * absSum + m_neededFloor; }

    void AddDoubtful(int j)
    {
        if (!m_runs.empty() && m_runs.back().begin + m_runs.back().count == j)
            ++m_runs.back().count;
        else
            m_runs.push_back({j, 1});
    }

    // A window the analysis gives no RMS (a zero fundamental, or nothing but zeros) gets 0.
    bool DecideDoubtful(const CSampleArray<std::int16_t>& raw, int begin, float* out)
    {
        std::vector<float> q;
        for (const DoubtfulRun& run : m_runs) {
            q.assign(static_cast<size_t>(run.count), 0.0f);
            if (!CHarmonicAnalysis::AnalyseRmsRange(raw, m_a, m_b, m_tables, run.begin, run.count, q.data(), nullptr,
                                                    m_origin))
                return false;
            for (int t = 0; t < run.count; ++t)
                if (q[static_cast<size_t>(t)] == 0.0f)
                    out[run.begin - begin + t] = 0.0f;
        }
        return true;
    }

    double m_a;
    double m_b;
    const CHarmonicTables& m_tables;
    int m_N;
    int m_origin;
    double m_aPerN;
    double m_aaPerN;
    double m_neededSlope = 0.0;
    double m_neededFloor = 0.0;
    // e^{-j 2pi k / N} from the tables, k = 0 .. N - 1: the record's phase of a sample.
    std::vector<double> m_phaseCos;
    std::vector<double> m_phaseSin;
    std::vector<DoubtfulRun> m_runs;
};

}  // namespace

bool CRmsWindowSums::ComputeRange(const CSampleArray<std::int16_t>& raw, double a, double b,
                                  const CHarmonicTables& tables, int begin, int count, float* out,
                                  const std::atomic<bool>* cancel, int origin)
{
    if (raw.IsFloat())
        return CHarmonicAnalysis::AnalyseRmsRange(raw, a, b, tables, begin, count, out, cancel, origin);
    const int end = std::min(raw.GetSize(), begin + count);
    const int N = tables.GetSamplesPerCycle();
    std::fill(out, out + count, 0.0f);
    if (begin < 0 || begin >= end || N <= 0 || origin < 0 || origin > begin)
        return true;
    // 16-bit samples: N squared times 2^30 stays within 64 bits up to 2^16 samples a cycle.
    if (!raw.IsWide() && N <= (1 << 16))
        return CExactSums<std::int64_t>(a, b, tables, origin).Run(raw, raw.NarrowData(), begin, end, out, cancel);
    CExactSums<__int128> sums(a, b, tables, origin);
    return raw.IsWide() ? sums.Run(raw, raw.WideData(), begin, end, out, cancel)
                        : sums.Run(raw, raw.NarrowData(), begin, end, out, cancel);
}
