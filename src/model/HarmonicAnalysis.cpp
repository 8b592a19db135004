#include "model/HarmonicAnalysis.h"

#include "model/AnalogValue.h"
#include "model/HarmonicTables.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <limits>

namespace {

double PhaseDegrees(double im, double re)
{
    double phase = std::atan2(im, re) * CHarmonicTables::kDegPerRad;
    if (phase < 0.0)
        phase += 360.0;
    return phase;
}

// x of a window entry; entries before the first sample are the window's initial zeros.
inline double Value(double raw, double a, double b)
{
    return raw * a + b;
}

// The exact fundamental of the window x[0..N-1]: whether its magnitude is exactly zero.
bool FundamentalIsZero(const double* x, int n, double k, const CHarmonicTables& tables)
{
    float re = 0.0f;
    double im = 0.0;
    for (int i = 0; i < n; ++i) {
        re += x[i] * tables.Cos(i + 1);
        im += x[i] * tables.Sin(i + 1);
    }
    const double Re = static_cast<float>(re * k);
    const double Im = static_cast<float>(-(im * k));
    return std::sqrt(Re * Re + Im * Im) == 0.0;
}

// q of every window of a block: acc[t] takes the squares s[t + i] for i = 0 .. N-1, in the order of the
// per-window loop. Built for wider vector units too; the additions and their order stay the same.
__attribute__((target_clones("avx512f", "avx2", "default")))
void AccumulateSquares(float* acc, const double* s, int count, int N)
{
    // Four window entries per pass keep each partial sum in a register between its additions.
    int i = 0;
    for (; i + 4 <= N; i += 4) {
        const double* r0 = s + i;
        const double* r1 = r0 + 1;
        const double* r2 = r0 + 2;
        const double* r3 = r0 + 3;
        for (int t = 0; t < count; ++t) {
            float a = acc[t];
            a = static_cast<float>(static_cast<double>(a) + r0[t]);
            a = static_cast<float>(static_cast<double>(a) + r1[t]);
            a = static_cast<float>(static_cast<double>(a) + r2[t]);
            a = static_cast<float>(static_cast<double>(a) + r3[t]);
            acc[t] = a;
        }
    }
    for (; i < N; ++i) {
        const double* row = s + i;
        for (int t = 0; t < count; ++t)
            acc[t] = static_cast<float>(static_cast<double>(acc[t]) + row[t]);
    }
}

// Samples analysed together, so that the inner loop runs across samples; the running DFT is
// summed afresh at the start of every block to bound its drift.
constexpr int kBlock = 1024;

}  // namespace

namespace {

// One window of either kind of sample; an int converts to double exactly, so integer windows give the
// same bits as they always have.
template <typename T>
void AnalyseAnyWindow(const T* w, int L, double a, double b, const CHarmonicTables& tables, int H, CAnalogValue& R)
{
    if (H < 1)
        return;
    const int N = tables.GetSamplesPerCycle();
    const double k = std::sqrt(2.0) / N;
    // Every harmonic keeps its own sums in window order, so running the harmonics side by side gives
    // the same bits as one harmonic after another, without waiting on one long chain of additions.
    constexpr int kMaxH = 64;
    const int harmonics = std::min(H, kMaxH);
    float re[kMaxH] = {};
    double im[kMaxH] = {};
    float q = 0.0f;
    const long long lastAngle = static_cast<long long>(L) * harmonics;
    const double* cosTable = tables.CosTable(lastAngle);
    const double* sinTable = tables.SinTable(lastAngle);
    // Leading zeros (the padding of a window that starts before the first sample) are skipped: adding
    // a zero product to a sum still at +0 leaves it +0, so every sum keeps its bits.
    int start = 0;
    while (start < L && Value(w[start], a, b) == 0.0)
        ++start;
    for (int i = start; i < L; ++i) {
        const double x = Value(w[i], a, b);
        q += x * x;
        if (cosTable != nullptr && sinTable != nullptr) {
            for (int h = 1; h <= harmonics; ++h) {
                const long long m = static_cast<long long>(i + 1) * h;
                re[h - 1] += x * cosTable[m];
                im[h - 1] += x * sinTable[m];
            }
            continue;
        }
        for (int h = 1; h <= harmonics; ++h) {
            const long long m = static_cast<long long>(i + 1) * h;
            re[h - 1] += x * tables.Cos(m);
            im[h - 1] += x * tables.Sin(m);
        }
    }
    R.m_dInst = L > 0 ? Value(w[L - 1], a, b) : 0.0;
    for (int h = 1; h <= harmonics; ++h) {
        const double Re = static_cast<float>(re[h - 1] * k);
        const double Im = static_cast<float>(-(im[h - 1] * k));
        const double mag = std::sqrt(Re * Re + Im * Im);
        R.m_arrMag.Add(mag);
        if (h == 1) {
            if (mag == 0.0) {
                R.m_dFundMag = R.m_dFundPhase = R.m_dFundReal = R.m_dFundImag = 0.0;
                R.m_arrPhase.Add(0.0);
            } else {
                const double phase = PhaseDegrees(Im, Re);
                R.m_dFundMag = mag;
                R.m_dFundPhase = phase;
                R.m_dFundReal = Re;
                R.m_dFundImag = Im;
                R.m_dRmsWindow = std::sqrt(q / N);
                R.m_arrPhase.Add(phase);
            }
        } else {
            R.m_arrPhase.Add(mag == 0.0 ? 0.0 : PhaseDegrees(Im, Re));
        }
    }
}

}  // namespace

void CHarmonicAnalysis::AnalyseWindow(const int* w, int L, double a, double b, const CHarmonicTables& tables,
                                      int H, CAnalogValue& R)
{
    AnalyseAnyWindow(w, L, a, b, tables, H, R);
}

void CHarmonicAnalysis::AnalyseWindow(const double* w, int L, double a, double b, const CHarmonicTables& tables,
                                      int H, CAnalogValue& R)
{
    AnalyseAnyWindow(w, L, a, b, tables, H, R);
}

bool CHarmonicAnalysis::AnalyseRmsSeries(const CSampleArray<std::int16_t>& raw, double a, double b,
                                         const CHarmonicTables& tables, std::vector<float>& out,
                                         const std::atomic<bool>* cancel)
{
    out.assign(static_cast<size_t>(raw.GetSize()), 0.0f);
    return AnalyseRmsRange(raw, a, b, tables, 0, raw.GetSize(), out.data(), cancel);
}

bool CHarmonicAnalysis::AnalyseRmsRange(const CSampleArray<std::int16_t>& raw, double a, double b,
                                        const CHarmonicTables& tables, int begin, int count, float* out,
                                        const std::atomic<bool>* cancel, int origin)
{
    const int n = std::min(raw.GetSize(), begin + count);
    const int N = tables.GetSamplesPerCycle();
    std::fill(out, out + count, 0.0f);
    if (begin < 0 || begin >= n || N <= 0 || origin < 0 || origin > begin)
        return true;
    const double k = std::sqrt(2.0) / N;
    const double pad = Value(0.0, a, b);
    const std::complex<double> turn(std::cos(CHarmonicTables::kTwoPi / N), std::sin(CHarmonicTables::kTwoPi / N));

    // x[p] is the value at sample j0 - N + 1 + p of the current block.
    std::vector<double> x(static_cast<size_t>(kBlock + N - 1));
    std::vector<double> sq(x.size());
    std::vector<float> q(kBlock);
    std::vector<double> rawBlock(kBlock);
    std::vector<int> missing;  // float samples only: missing[p] counts the missing values of x[0, p)

    std::complex<double> S;  // running DFT of the fundamental: sum x_i e^{-j 2pi (i+1) / N}
    double absSum = 0.0;     // running sum of |x| over the window, for the rounding bounds
    double peak = 0.0;       // largest absSum since the DFT was summed afresh
    for (int j0 = begin; j0 < n; j0 += kBlock) {
        if (cancel != nullptr && cancel->load(std::memory_order_relaxed))
            return false;
        const int blockCount = std::min(kBlock, n - j0);
        const int first = j0 - N + 1;  // sample index of x[0]
        const int len = blockCount + N - 1;
        // Values before the origin are the padding; the rest come from the record.
        const int padCount = std::clamp(origin - first, 0, len);
        std::fill(x.begin(), x.begin() + padCount, pad);
        for (int p = padCount; p < len; p += kBlock) {
            const int m = std::min(kBlock, len - p);
            raw.CopyTo(first + p, m, rawBlock.data());
            for (int t = 0; t < m; ++t)
                x[static_cast<size_t>(p + t)] = Value(rawBlock[static_cast<size_t>(t)], a, b);
        }
        // Missing float samples count as 0 for their neighbours' sums; their own windows are marked below.
        if (raw.IsFloat()) {
            missing.assign(static_cast<size_t>(len) + 1, 0);
            for (int p = 0; p < len; ++p) {
                double& v = x[static_cast<size_t>(p)];
                missing[static_cast<size_t>(p) + 1] = missing[static_cast<size_t>(p)] + (std::isfinite(v) ? 0 : 1);
                if (!std::isfinite(v))
                    v = 0.0;
            }
        }
        for (int p = 0; p < len; ++p)
            sq[static_cast<size_t>(p)] = x[static_cast<size_t>(p)] * x[static_cast<size_t>(p)];

        // q of every window of the block, in the same order of additions as the per-window loop.
        std::fill(q.begin(), q.begin() + blockCount, 0.0f);
        AccumulateSquares(q.data(), sq.data(), blockCount, N);

        // Where the fundamental is exactly zero the window gets no RMS. A running DFT in double shows
        // for almost every window that it cannot be zero; the rest are summed exactly.
        for (int t = 0; t < blockCount; ++t) {
            const int j = j0 + t;
            const double* win = x.data() + t;
            if (t == 0) {
                S = 0.0;
                absSum = 0.0;
                for (int i = 0; i < N; ++i) {
                    S += win[i] * std::complex<double>(tables.Cos(i + 1), -tables.Sin(i + 1));
                    absSum += std::fabs(win[i]);
                }
                peak = absSum;
            } else {
                const double leaving = x[static_cast<size_t>(t) - 1];
                const double entering = win[N - 1];
                S = turn * S - leaving + entering;
                absSum += std::fabs(entering) - std::fabs(leaving);
                peak = std::max(peak, absSum);
            }
            if (!missing.empty() && missing[static_cast<size_t>(t + N)] != missing[static_cast<size_t>(t)]) {
                out[j - begin] = std::numeric_limits<float>::quiet_NaN();  // a window with a missing value has no RMS
                continue;
            }
            if (absSum <= 0.0 && std::all_of(win, win + N, [](double v) { return v == 0.0; }))
                continue;  // an all-zero window: no fundamental and a zero sum of squares
            // Rounding of the single-precision sum, of the double sum, and drift of the running DFT.
            const double drift = peak * (t + 1) * 4e-15 + 1e-300;
            const double scale = 2.0 * std::max(absSum, 0.0) + drift;
            const double reBound = scale * (N * 0x1p-23 + 1e-9) + drift;
            const double imBound = scale * (N * 0x1p-51 + 1e-9) + drift;
            const bool surelyNonZero = (std::fabs(S.real()) > reBound && std::fabs(S.real()) * k > 1e-30) ||
                                       (std::fabs(S.imag()) > imBound && std::fabs(S.imag()) * k > 1e-30);
            if (surelyNonZero || !FundamentalIsZero(win, N, k, tables))
                out[j - begin] = q[static_cast<size_t>(t)];
        }
    }
    return true;
}

namespace {

// Bounds on every window's q from a running sum of squares in double, summed afresh at the start of
// each block so that its drift stays bounded; a block can be bounded on its own, in any order.
// The single-precision sum's rounding is bounded by the sum of its partial sums W: each addition
// rounds by at most eta of the partial sum it makes, and W slides as W - N s_oldest + the new sum.
class CWindowBounds {
public:
    CWindowBounds(const CSampleArray<std::int16_t>& raw, double a, double b, int N)
        : m_raw(raw), m_a(a), m_b(b), m_N(N),
          m_rounding(kEta * std::exp(N * kEta) * (1 + 0x1p-20)),
          m_squares(static_cast<size_t>(kBlock + N - 1)), m_rawBlock(static_cast<size_t>(kBlock + N - 1))
    {
    }
    // Calls fn(j, upper, lower) for each window j of block `block`.
    template <class Fn>
    void ForEachWindow(int block, Fn&& fn)
    {
        const int j0 = block * kBlock;
        const int last = std::min(m_raw.GetSize(), j0 + kBlock);
        const double* sq = Squares(j0, last);  // sq[p] is the square at sample j0 - N + 1 + p
        double sum = 0.0;
        double partials = 0.0;  // W: the oldest square counts N times, the newest once
        for (int p = 0; p < m_N; ++p) {
            sum += sq[p];
            partials += sq[p] * static_cast<double>(m_N - p);
        }
        double peak = sum;
        const double tiny = m_N * 0x1p-149 + 1e-300;
        for (int j = j0; j < last; ++j) {
            const int t = j - j0;
            if (j > j0) {
                sum += sq[t + m_N - 1] - sq[t - 1];
                partials += std::max(sum, 0.0) - static_cast<double>(m_N) * sq[t - 1];
                peak = std::max(peak, sum);
            }
            const double drift = peak * (t + 1 + m_N) * 0x1p-50;
            const double partialsUpper = std::max(partials, 0.0) + peak * static_cast<double>(t + 1 + m_N) * m_N * 0x1p-40;
            const double rounding = m_rounding * partialsUpper + tiny;
            fn(j, (std::max(sum, 0.0) + drift) * (1 + 0x1p-40) + rounding, (sum - drift) * (1 - 0x1p-40) - rounding);
        }
    }
    double ValueAt(long long p) const { return Value(p < 0 ? 0.0 : static_cast<double>(m_raw[static_cast<int>(p)]), m_a, m_b); }

    // Whether BlockRange can bound this channel: 16-bit samples, whose window sums of values and of
    // squares are exact integers, and finite factors.
    bool HasBlockRanges() const
    {
        return !m_raw.IsWide() && !m_raw.IsFloat() && m_N <= kMaxExactWindow && std::isfinite(m_a) && std::isfinite(m_b);
    }
    // The highest upper bound of the q of block `block`'s windows, and a lower bound of one of them,
    // from the exact integer sums of each window's samples and squares: far cheaper than ForEachWindow
    // and a little looser (the rounding taken as N times the window's sum). With x = a r + b the
    // window's sum of squares is a^2 sum r^2 + 2ab sum r + N b^2; its rounding, and that of the squares,
    // stays below kExactSlack of a^2 sum r^2 + N b^2.
    void BlockRange(int block, double& upper, double& lower)
    {
        const int j0 = block * kBlock;
        const int last = std::min(m_raw.GetSize(), j0 + kBlock);
        const int first = j0 - m_N + 1;
        const int padCount = std::clamp(-first, 0, last - first);
        const std::int16_t* raw = m_raw.NarrowData() + first + padCount;
        // r[p] is the sample at first + p, 0 for the padding (whose value is b).
        m_rawInt.assign(static_cast<size_t>(padCount), 0);
        m_rawInt.insert(m_rawInt.end(), raw, raw + (last - first - padCount));
        const std::int32_t* r = m_rawInt.data();
        long long squares = 0;
        long long values = 0;
        for (int p = 0; p < m_N; ++p) {
            squares += static_cast<long long>(r[p]) * r[p];
            values += r[p];
        }
        const double aa = m_a * m_a;
        const double ab2 = 2.0 * m_a * m_b;
        long long squaresMax = squares;
        double sumMax = aa * static_cast<double>(squares) + ab2 * static_cast<double>(values);
        const int count = last - j0;
        // What each step adds to the window's sum of squares, a difference of two values below 2^30;
        // computed apart so that only the running sum waits on the one before.
        m_steps.resize(static_cast<size_t>(count));
        for (int t = 1; t < count; ++t)
            m_steps[static_cast<size_t>(t)] = r[t + m_N - 1] * r[t + m_N - 1] - r[t - 1] * r[t - 1];
        if (ab2 == 0.0) {
            // No offset: the largest sum is that of the largest sum of raw squares. Two maxima, of the
            // odd and the even windows, so that neither waits on the other.
            long long oddMax = squaresMax;
            int t = 1;
            for (; t + 1 < count; t += 2) {
                squares += m_steps[static_cast<size_t>(t)];
                oddMax = std::max(oddMax, squares);
                squares += m_steps[static_cast<size_t>(t) + 1];
                squaresMax = std::max(squaresMax, squares);
            }
            if (t < count)
                oddMax = std::max(oddMax, squares + m_steps[static_cast<size_t>(t)]);
            squaresMax = std::max(squaresMax, oddMax);
            sumMax = aa * static_cast<double>(squaresMax);
        } else {
            for (int t = 1; t < count; ++t) {
                squares += m_steps[static_cast<size_t>(t)];
                values += r[t + m_N - 1] - r[t - 1];
                squaresMax = std::max(squaresMax, squares);
                sumMax = std::max(sumMax, aa * static_cast<double>(squares) + ab2 * static_cast<double>(values));
            }
        }
        const double padding = m_N * (m_b * m_b);
        const double slack = kExactSlack * (aa * static_cast<double>(squaresMax) + padding);
        const double sumUpper = sumMax + padding + slack;
        const double tiny = m_N * 0x1p-149 + 1e-300;
        upper = sumUpper * (1 + m_rounding * m_N) + tiny;
        lower = (sumMax + padding - slack) - m_rounding * m_N * sumUpper - tiny;
    }

    // The squares of the values of samples j0 - N + 1 .. last - 1 (at most kBlock windows); those
    // before sample 0 are the padding's.
    const double* Squares(int j0, int last)
    {
        const int first = j0 - m_N + 1;
        const int len = last - first;
        const int padCount = std::clamp(-first, 0, len);
        const double pad = Value(0.0, m_a, m_b);
        std::fill(m_squares.begin(), m_squares.begin() + padCount, pad * pad);
        m_raw.CopyTo(first + padCount, len - padCount, m_rawBlock.data());
        for (int p = padCount; p < len; ++p) {
            const double v = Value(m_rawBlock[static_cast<size_t>(p - padCount)], m_a, m_b);
            m_squares[static_cast<size_t>(p)] = v * v;
        }
        return m_squares.data();
    }

private:
    // Relative rounding of one addition of the sum: to double, then to single precision.
    static constexpr double kEta = 0x1p-24 * (1 + 0x1p-28);
    // Sums of up to this many 16-bit squares stay exact in double.
    static constexpr int kMaxExactWindow = 1 << 20;
    // Bounds the rounding of the scaled integer sums and of the squares in double (about 25 units of
    // the last place), with a wide margin.
    static constexpr double kExactSlack = 0x1p-44;

    const CSampleArray<std::int16_t>& m_raw;
    double m_a;
    double m_b;
    int m_N;
    double m_rounding;
    std::vector<double> m_squares;
    std::vector<double> m_rawBlock;
    std::vector<std::int32_t> m_rawInt;
    std::vector<std::int32_t> m_steps;
};

// Whether the window's fundamental, as FundamentalIsZero computes it, is surely not zero: its DFT in
// double, in any order of additions, lies farther from zero than the single-precision sum can round.
bool FundamentalSurelyNonZero(const double* x, int n, double k, const CHarmonicTables& tables)
{
    const double* cosTable = tables.CosTable(n);
    const double* sinTable = tables.SinTable(n);
    if (cosTable == nullptr || sinTable == nullptr)
        return false;
    // Four sums side by side, so that the additions do not wait on each other.
    constexpr int kLanes = 4;
    double re[kLanes] = {};
    double im[kLanes] = {};
    double abs[kLanes] = {};
    int i = 0;
    for (; i + kLanes <= n; i += kLanes) {
        for (int l = 0; l < kLanes; ++l) {
            const double v = x[i + l];
            re[l] += v * cosTable[i + l + 1];
            im[l] += v * sinTable[i + l + 1];
            abs[l] += std::fabs(v);
        }
    }
    for (; i < n; ++i) {
        re[0] += x[i] * cosTable[i + 1];
        im[0] += x[i] * sinTable[i + 1];
        abs[0] += std::fabs(x[i]);
    }
    const double sumRe = (re[0] + re[1]) + (re[2] + re[3]);
    const double sumIm = (im[0] + im[1]) + (im[2] + im[3]);
    const double absSum = (abs[0] + abs[1]) + (abs[2] + abs[3]);
    // The rounding of the single-precision sum of re, of the double sums, with a margin of two.
    const double drift = absSum * n * 0x1p-50 + 1e-300;
    const double scale = 2.0 * absSum + drift;
    const double reBound = scale * (n * 0x1p-23 + 1e-9) + drift;
    const double imBound = scale * (n * 0x1p-51 + 1e-9) + drift;
    return (std::fabs(sumRe) > reBound && std::fabs(sumRe) * k > 1e-30) ||
           (std::fabs(sumIm) > imBound && std::fabs(sumIm) * k > 1e-30);
}

// q of the candidate windows (ascending, from the bounds), runs of neighbours together, with the
// additions of the per-window loop.
std::vector<float> CandidateSums(CWindowBounds& bounds, const std::vector<int>& candidates, int N)
{
    std::vector<float> sums(candidates.size(), 0.0f);
    for (size_t c = 0; c < candidates.size();) {
        size_t end = c + 1;
        while (end < candidates.size() && candidates[end] == candidates[end - 1] + 1 && end - c < static_cast<size_t>(kBlock))
            ++end;
        const int count = static_cast<int>(end - c);
        const double* sq = bounds.Squares(candidates[c], candidates[c] + count);
        // Adding a zero square leaves a sum as it is: the zeros that lead every window of the run
        // (the padding before the first sample, a silent stretch) are skipped.
        const int zeros = static_cast<int>(std::find_if(sq, sq + count + N - 1, [](double v) { return v != 0.0; }) - sq);
        const int skip = std::clamp(zeros - count + 1, 0, N);
        AccumulateSquares(sums.data() + c, sq + skip, count, N - skip);
        c = end;
    }
    return sums;
}

// Per block the highest upper bound, and the best lower bound of all, from the exact sums; false
// where the channel's samples do not allow them or the bounds are not finite.
template <class Cancelled>
bool BlockRanges(CWindowBounds& bounds, std::vector<double>& blockUpper, double& lowerBest, Cancelled&& cancelled)
{
    if (!bounds.HasBlockRanges())
        return false;
    for (size_t block = 0; block < blockUpper.size(); ++block) {
        if (cancelled())
            return false;
        double lower = 0.0;
        bounds.BlockRange(static_cast<int>(block), blockUpper[block], lower);
        if (!std::isfinite(blockUpper[block]) || !std::isfinite(lower))
            return false;
        lowerBest = std::max(lowerBest, lower);
    }
    return true;
}

}  // namespace

bool CHarmonicAnalysis::LargestWindowSum(const CSampleArray<std::int16_t>& raw, double a, double b,
                                         const CHarmonicTables& tables, float& largest,
                                         const std::atomic<bool>* cancel, bool* undecided)
{
    largest = 0.0f;
    if (undecided != nullptr)
        *undecided = false;
    // Without a caller to take the whole series apart, it is computed here.
    auto wholeSeries = [&] {
        if (undecided == nullptr)
            return LargestOfSeries(raw, a, b, tables, largest, cancel);
        *undecided = true;
        return true;
    };
    const int n = raw.GetSize();
    const int N = tables.GetSamplesPerCycle();
    if (n == 0 || N <= 0)
        return true;
    // Float samples may be missing, which the bounds cannot take: the series skips their windows.
    if (raw.IsFloat())
        return wholeSeries();
    auto cancelled = [cancel] { return cancel != nullptr && cancel->load(std::memory_order_relaxed); };
    CWindowBounds bounds(raw, a, b, N);

    // First pass: the best lower bound, and per block the highest upper bound; nothing per sample.
    const int blocks = (n + kBlock - 1) / kBlock;
    std::vector<double> blockUpper(static_cast<size_t>(blocks), 0.0);
    double lowerBest = -1.0;
    if (!BlockRanges(bounds, blockUpper, lowerBest, cancelled)) {
        if (cancelled())
            return false;
        std::fill(blockUpper.begin(), blockUpper.end(), 0.0);
        lowerBest = -1.0;
        for (int block = 0; block < blocks; ++block) {
            if (cancelled())
                return false;
            bounds.ForEachWindow(block, [&](int, double upper, double lower) {
                blockUpper[static_cast<size_t>(block)] = std::max(blockUpper[static_cast<size_t>(block)], upper);
                lowerBest = std::max(lowerBest, lower);
            });
        }
    }

    // Second pass, only over the blocks that can hold the largest: the windows that can. Their own
    // bounds are tighter and may raise the best lower bound, which drops the windows kept before.
    const size_t limit = static_cast<size_t>(n) / 8 + 64;
    std::vector<int> candidates;
    std::vector<double> uppers;
    auto dropBelowBest = [&] {
        size_t kept = 0;
        for (size_t c = 0; c < candidates.size(); ++c)
            if (uppers[c] >= lowerBest) {
                candidates[kept] = candidates[c];
                uppers[kept++] = uppers[c];
            }
        candidates.resize(kept);
        uppers.resize(kept);
    };
    for (int block = 0; block < blocks && candidates.size() <= limit; ++block) {
        if (blockUpper[static_cast<size_t>(block)] < lowerBest)
            continue;
        if (cancelled())
            return false;
        bounds.ForEachWindow(block, [&](int j, double upper, double lower) {
            lowerBest = std::max(lowerBest, lower);
            if (upper >= lowerBest) {
                candidates.push_back(j);
                uppers.push_back(upper);
            }
        });
        if (candidates.size() > limit)
            dropBelowBest();
    }
    dropBelowBest();
    if (candidates.size() > limit)
        return wholeSeries();
    if (cancelled())
        return false;

    // The largest sum whose window has a fundamental: the sums from the largest down, each window's
    // fundamental checked exactly until one has one.
    const std::vector<float> sums = CandidateSums(bounds, candidates, N);
    std::vector<size_t> order(candidates.size());
    for (size_t c = 0; c < order.size(); ++c)
        order[c] = c;
    std::sort(order.begin(), order.end(), [&](size_t l, size_t r) { return sums[l] > sums[r]; });
    const double k = std::sqrt(2.0) / N;
    std::vector<double> window(static_cast<size_t>(N));
    for (const size_t c : order) {
        const float q = sums[c];
        // Every other window's sum lies below lowerBest; below it, or at zero, look at them all.
        if (q == 0.0f || q < lowerBest || cancelled())
            break;
        for (int i = 0; i < N; ++i)
            window[static_cast<size_t>(i)] = bounds.ValueAt(static_cast<long long>(candidates[c]) - N + 1 + i);
        if (FundamentalSurelyNonZero(window.data(), N, k, tables) || !FundamentalIsZero(window.data(), N, k, tables)) {
            largest = q;
            return true;
        }
    }
    if (cancelled())
        return false;
    return wholeSeries();
}

bool CHarmonicAnalysis::LargestOfSeries(const CSampleArray<std::int16_t>& raw, double a, double b,
                                        const CHarmonicTables& tables, float& largest,
                                        const std::atomic<bool>* cancel)
{
    largest = 0.0f;
    for (int piece = 0; piece < SeriesPieces(raw.GetSize()); ++piece) {
        float q = 0.0f;
        if (!LargestOfPiece(raw, a, b, tables, piece, q, cancel))
            return false;
        largest = std::max(largest, q);
    }
    return true;
}

bool CHarmonicAnalysis::LargestOfPiece(const CSampleArray<std::int16_t>& raw, double a, double b,
                                       const CHarmonicTables& tables, int piece, float& largest,
                                       const std::atomic<bool>* cancel)
{
    // No array of the record's length: one piece of the series at a time.
    std::vector<float> values(kSeriesPiece);
    largest = 0.0f;
    if (!AnalyseRmsRange(raw, a, b, tables, piece * kSeriesPiece, kSeriesPiece, values.data(), cancel))
        return false;
    for (const float q : values)
        largest = std::max(largest, q);
    return true;
}
