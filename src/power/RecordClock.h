#pragma once

#include <cstdint>
#include <optional>

class CComtradeAssay;

// Times between sample positions of a record, in ms: from its sampling rates, else from its time stamps.
class CRecordClock {
public:
    explicit CRecordClock(const CComtradeAssay& record) : m_record(record) {}

    // Nothing when neither the rates nor the time stamps time the samples.
    std::optional<double> MsBetween(int from, int to) const;
    std::optional<double> MsFromTrigger(int position) const;
    std::optional<double> MsFromFirst(int position) const { return MsBetween(0, position); }
    // The record's own number of the sample at a position.
    std::int64_t SampleAt(int position) const;
    int Count() const;

private:
    const CComtradeAssay& m_record;
};
