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

// The fundamental S = sum x_i e^{-j 2pi (i + 1) / N} of one window as computed, and a bound on its error.
struct Fundamental {
    double re = 0.0;
    double im = 0.0;
    double error = -1.0;  // negative: none computed yet
    int at = 0;
    // Whether |S| exceeds `least` for certain: compared squared, which needs no root.
    bool Exceeds(double least) const
    {
        const double bound = least + error;
        return (re * re + im * im) * (1 - 0x1p-48) > bound * bound * (1 + 0x1p-48);
    }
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
          m_cos(static_cast<size_t>(m_N)),
          m_sin(static_cast<size_t>(m_N)),
          m_turnCos(static_cast<size_t>(m_N / 2 + 1)),
          m_turnSin(m_turnCos.size())
    {
        // The least |S| for which the analysis's single-precision real part or double imaginary part
        // cannot come out zero, nor vanish when scaled by k: with d the rounding of S and (2 absSum + d)
        // the scale, (2 absSum + d)(N 2^-23 + N 2^-51 + 2e-9) + 2 d + 2e-30 / k, a line in absSum.
        const double bounds = m_N * 0x1p-23 + m_N * 0x1p-51 + 2e-9;
        const double k = std::sqrt(2.0) / m_N;
        m_roundingSlope = m_N * 0x1p-45;
        m_neededSlope = (2.0 + m_roundingSlope) * bounds + 2.0 * m_roundingSlope;
        m_neededFloor = 1e-300 * bounds + 2e-300 + 2e-30 / k;
        for (int i = 0; i < m_N; ++i) {
            m_cos[static_cast<size_t>(i)] = tables.Cos(i + 1);
            m_sin[static_cast<size_t>(i)] = -tables.Sin(i + 1);
        }
        for (size_t k = 0; k < m_turnCos.size(); ++k) {
            m_turnCos[k] = tables.Cos(static_cast<long long>(k));
            m_turnSin[k] = tables.Sin(static_cast<long long>(k));
        }
    }

    // One pass over the windows: each window's integer sums slide on by the entering and the leaving
    // sample, and give its sum of squares; the fundamental is checked on the way.
    template <typename T>
    bool Run(const CSampleArray<std::int16_t>& raw, const T* r, int begin, int end, float* out,
             const std::atomic<bool>* cancel)
    {
        Window w;
        for (int s = std::max(begin - m_N + 1, m_origin); s <= begin; ++s)
            w.Enter(static_cast<std::int64_t>(r[s]));
        Reach reach;
        bool quiet = true;  // whether the last run of windows needed no fresh bound
        for (int j0 = begin; j0 < end; j0 += kRun) {
            if ((j0 - begin) % kPass == 0 && cancel != nullptr && cancel->load(std::memory_order_relaxed))
                return false;
            const int j1 = std::min(end, j0 + kRun);
            if (quiet && m_bounded) {
                const Window w0 = w;
                const Reach reach0 = reach;
                if (RunBounded(r, begin, j0, j1, out, w, reach))
                    continue;
                w = w0;
                reach = reach0;
            }
            const int bounds = m_nBounds;
            for (int j = j0; j < j1; ++j) {
                Slide(r, begin, j, w, reach);
                out[j - begin] = RoundedSumOfSquares(w.sum1, w.sum2);
                CheckFundamental(r, j, w, reach);
            }
            quiet = m_nBounds == bounds;
        }
        return DecideDoubtful(raw, begin, out);
    }

private:
    // Windows checked together while the fundamental's bound holds.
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

    // Since the window whose fundamental was last bounded: the differences of the entering and the
    // leaving raw values (a cycle apart; b cancels in them), the entering ones, and the steps.
    struct Reach {
        std::int64_t steps = 0;
        std::int64_t entered = 0;
        int count = 0;
        void Step(std::int64_t entering, std::int64_t leaving)
        {
            steps += std::llabs(entering - leaving);
            entered += std::llabs(entering);
            ++count;
        }
    };

    // Window j's sums from window j - 1's; the first window of a range is summed before.
    template <typename T>
    void Slide(const T* r, int begin, int j, Window& w, Reach& reach) const
    {
        if (j == begin)
            return;
        const std::int64_t entering = r[j];
        const std::int64_t leaving = RawAt(r, j - m_N);
        w.Enter(entering);
        w.Leave(leaving);
        reach.Step(entering, leaving);
    }

    // Windows [j0, j1) with the fundamental's check made once, for the largest magnitude of their
    // windows and the reach after the last: the bound needed grows with both, so when it holds for
    // them it holds for each window, and each window's own check would have changed nothing. False
    // when it does not hold: the caller goes back to window by window.
    template <typename T>
    bool RunBounded(const T* r, int begin, int j0, int j1, float* out, Window& w, Reach& reach) const
    {
        std::int64_t largest = 0;
        for (int j = j0; j < j1; ++j) {
            Slide(r, begin, j, w, reach);
            out[j - begin] = RoundedSumOfSquares(w.sum1, w.sum2);
            largest = std::max(largest, w.magnitude);
        }
        return m_running.Exceeds(Needed(AbsSum(largest)) + Travel(reach));
    }

    template <typename T>
    std::int64_t RawAt(const T* r, int s) const
    {
        return s < m_origin ? 0 : static_cast<std::int64_t>(r[s]);
    }

    // The value of sample s, as the analysis computes it; before the origin the padding.
    template <typename T>
    double ValueAt(const T* r, int s) const
    {
        return s < m_origin ? m_b : static_cast<double>(r[s]) * m_a + m_b;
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

    // Whether window j's fundamental cannot be zero. From one window to the next the fundamental turns
    // and changes by the difference of the entering and the leaving value, so the fundamental of an
    // earlier window keeps at least its magnitude less those differences. While that exceeds the
    // rounding of the analysis's sums (their bounds on the real and imaginary parts together), the
    // window needs nothing more; where it does not, the fundamental is carried on to the window, or
    // summed afresh there, and a window that fails even then is left to the per-window analysis.
    template <typename T>
    void CheckFundamental(const T* r, int j, const Window& w, Reach& reach)
    {
        if (w.magnitude == 0 && m_b == 0.0)
            return;  // nothing but zeros: a zero sum of squares, and no RMS either way
        const double absSum = AbsSum(w.magnitude);
        const double needed = Needed(absSum);
        if (m_bounded && m_running.Exceeds(needed + Travel(reach)))
            return;
        ++m_nBounds;
        reach = Reach{};
        m_bounded = BoundAt(r, j, absSum, needed);
        if (!m_bounded)
            AddDoubtful(j);
    }

    // A bound on the sum of the window's absolute values, and the least |S| that the analysis's
    // rounding cannot make zero for it: both grow with the magnitude.
    double AbsSum(std::int64_t magnitude) const
    {
        return (std::fabs(m_a) * static_cast<double>(magnitude) + m_N * std::fabs(m_b)) * kUp;
    }
    double Needed(double absSum) const { return m_neededSlope * absSum + m_neededFloor; }

    // The most the fundamental's magnitude can have fallen: the differences, and the turn of the
    // tables' angle over a cycle, which is 2pi only to some 1e-14.
    double Travel(const Reach& reach) const
    {
        const double entered = std::fabs(m_a) * static_cast<double>(reach.entered) + reach.count * std::fabs(m_b);
        return (std::fabs(m_a) * static_cast<double>(reach.steps) + entered * 1e-13) * kUp;
    }

    // Whether |S| of window j exceeds `needed`: the fundamental of a window shortly before carried on
    // to j, or summed afresh where that is not enough. Window j's becomes the one later windows start from.
    template <typename T>
    bool BoundAt(const T* r, int j, double absSum, double needed)
    {
        if (m_running.error >= 0.0 && j - m_running.at < static_cast<int>(m_turnCos.size())) {
            CarryTo(r, j);
            if (m_running.Exceeds(needed))
                return true;
        }
        m_running = FreshAt(r, j, absSum);
        return m_running.Exceeds(needed);
    }

    // From window u - 1 to u the fundamental turns by e^{j 2pi / N} and takes d_u, the entering value less
    // the leaving one, so S_j = e^{j 2pi m / N} S_at + sum of e^{j 2pi (j - u) / N} d_u over the m windows
    // after `at`: terms that do not wait on one another. The bound adds their rounding, the tables' and
    // the tables' turn over a cycle (2pi only to some 1e-14).
    template <typename T>
    void CarryTo(const T* r, int j)
    {
        Fundamental& f = m_running;
        const int m = j - f.at;
        double re = 0.0;
        double im = 0.0;
        double differences = 0.0;
        double entered = 0.0;
        for (int u = f.at + 1; u <= j; ++u) {
            const double entering = ValueAt(r, u);
            const double d = entering - ValueAt(r, u - m_N);
            const size_t k = static_cast<size_t>(j - u);
            re += d * m_turnCos[k];
            im += d * m_turnSin[k];
            differences += std::fabs(d);
            entered += std::fabs(entering);
        }
        const double c = m < static_cast<int>(m_turnCos.size()) ? m_turnCos[static_cast<size_t>(m)] : m_tables.Cos(m);
        const double s = m < static_cast<int>(m_turnSin.size()) ? m_turnSin[static_cast<size_t>(m)] : m_tables.Sin(m);
        const double size = std::fabs(f.re) + std::fabs(f.im);
        const double turnedRe = f.re * c - f.im * s;
        const double turnedIm = f.re * s + f.im * c;
        f.re = turnedRe + re;
        f.im = turnedIm + im;
        f.error += (size + differences) * (m + 4) * 0x1p-49 + entered * 1e-13;
        f.at = j;
    }

    // In four partial sums, which do not wait on one another; the rounding bound holds in any order,
    // and covers the tables' own rounding.
    template <typename T>
    Fundamental FreshAt(const T* r, int j, double absSum) const
    {
        const int first = j - m_N + 1;
        double re[4] = {};
        double im[4] = {};
        int i = 0;
        for (; i + 4 <= m_N; i += 4)
            for (int k = 0; k < 4; ++k) {
                const double x = ValueAt(r, first + i + k);
                re[k] += x * m_cos[static_cast<size_t>(i + k)];
                im[k] += x * m_sin[static_cast<size_t>(i + k)];
            }
        for (; i < m_N; ++i) {
            const double x = ValueAt(r, first + i);
            re[0] += x * m_cos[static_cast<size_t>(i)];
            im[0] += x * m_sin[static_cast<size_t>(i)];
        }
        Fundamental f;
        f.re = (re[0] + re[1]) + (re[2] + re[3]);
        f.im = (im[0] + im[1]) + (im[2] + im[3]);
        f.error = absSum * m_roundingSlope + 1e-300;
        f.at = j;
        return f;
    }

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
    double m_roundingSlope = 0.0;
    double m_neededSlope = 0.0;
    double m_neededFloor = 0.0;
    std::vector<double> m_cos;
    std::vector<double> m_sin;
    // e^{j 2pi k / N} for the carries, k up to half a cycle; a longer one sums afresh.
    std::vector<double> m_turnCos;
    std::vector<double> m_turnSin;
    std::vector<DoubtfulRun> m_runs;
    Fundamental m_running;
    bool m_bounded = false;  // whether m_running's window was shown to have a fundamental
    int m_nBounds = 0;       // the windows that needed their fundamental carried or summed afresh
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
