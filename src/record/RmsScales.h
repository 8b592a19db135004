#pragma once

#include <atomic>
#include <functional>
#include <utility>
#include <vector>

class CComtradeAssay;

// The largest window RMS of every analog channel of a record, its RMS scales. Computing them reads the
// record only, so it may run on another thread while nothing writes the record; the thread that owns
// the record then applies them (CComtradeAssay::ApplyMaxRms).
class CRmsScales {
public:
    CRmsScales() = default;
    explicit CRmsScales(std::vector<double> values) : m_values(std::move(values)) {}

    // The values in AnalogChannels() order; false when cancelled (the values are then left as they were).
    // progress(share) returning false cancels.
    bool Compute(const CComtradeAssay& record, const std::atomic<bool>* cancel,
                 const std::function<bool(double)>& progress);
    const std::vector<double>& Values() const { return m_values; }

private:
    std::vector<double> m_values;
};
