#pragma once

#include "power/PowerMeasurement.h"

#include <array>
#include <atomic>
#include <complex>
#include <string>
#include <vector>

class CComtradeAssay;
class CPowerSystem;

// The six loops' impedances of one bay (primary ohms) along the samples between the two cursors, and
// each loop's value at either cursor. A sample where a loop has no impedance holds NaN, which breaks its
// trajectory. Only reads the record, so it can be computed off the user-interface thread.
class CImpedanceTrace {
public:
    using Phasor = std::complex<double>;
    static constexpr int kLoops = CPowerMeasurement::kLoops;
    // A trajectory longer than this is thinned to every n-th sample.
    static constexpr int kMaxPoints = 2000;
    // Spans longer than this are worth computing off the user-interface thread.
    static constexpr int kLongSpan = 400;

    struct SRequest {
        int bay = 0;       // in the system's bays
        int cursor1 = 0;   // sample numbers
        int cursor2 = 0;
        bool operator==(const SRequest&) const = default;
    };

    // False when cancel was raised before the end; the trace is then incomplete.
    bool Compute(const CComtradeAssay& record, const CPowerSystem& system, const SRequest& request,
                 const std::atomic<bool>* cancel = nullptr);

    const SRequest& Request() const { return m_request; }
    bool IsEmpty() const { return m_arrSamples.empty(); }
    const std::string& BayName() const { return m_strBay; }
    // Why there is nothing to draw; empty when there is.
    const std::string& Reason() const { return m_strReason; }
    const std::vector<int>& Samples() const { return m_arrSamples; }
    const std::vector<Phasor>& Loop(int loop) const { return m_arrLoops[static_cast<size_t>(loop)]; }
    // A loop's value at cursor 1 or 2; NaN when it has none there.
    Phasor AtCursor(int loop, int cursor) const;
    bool HasLine() const { return m_bLine; }
    Phasor LineZ1() const { return m_line; }

    // The samples from the earlier cursor to the later one, both ends included, thinned to at most kMaxPoints.
    static std::vector<int> SpanSamples(int cursor1, int cursor2, int maxPoints = kMaxPoints);
    static bool IsLong(const SRequest& request);

private:
    static Phasor LoopValue(const CPowerMeasurement::SResult& result, int loop);

    SRequest m_request;
    std::string m_strBay;
    std::string m_strReason;
    std::vector<int> m_arrSamples;
    std::array<std::vector<Phasor>, kLoops> m_arrLoops;
    std::array<std::array<Phasor, 2>, kLoops> m_arrCursor{};
    bool m_bLine = false;
    Phasor m_line;
};
