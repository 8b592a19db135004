/*
 * Evaluates analog channels at one cursor in two phases: Compute collects the results in a vector
 * of its own, and Apply stores them in the channels by position. Evaluate chains the two on the
 * calling thread, while MarkPending flags the current values until results are applied.
 */
#include "record/CursorAnalysis.h"

#include "model/AnalogObj.h"
#include "platform/ParallelRunner.h"
#include "record/ComtradeAssay.h"

#include <algorithm>

namespace {

std::int64_t AnalysisCost(const CComtradeAssay& record)
{
    // The lower bounds keep a record without a usable window from costing nothing. 100 channels,
    // 200 samples and 15 harmonics cost 100 * 200 * 16 = 320000, far below kLongAnalysis.
    const std::int64_t window = std::max(record.m_nSamplesPerCycle, 1);
    const std::int64_t harmonics = std::max(record.m_nMaxHarmonic, 0) + 1;
    return static_cast<std::int64_t>(record.m_nAnalogCh) * window * harmonics;
}

}  // namespace

bool CCursorAnalysis::IsLong(const CComtradeAssay& record, std::int64_t threshold)
{
    return AnalysisCost(record) >= threshold;
}

std::vector<CCursorValue> CCursorAnalysis::Compute(const CComtradeAssay& record, int cursor,
                                                   const std::atomic<bool>* cancel)
{
    const std::vector<CAnalogObj*> channels = record.AnalogChannels();
    return Compute(channels, cursor, IsLong(record), cancel);
}

std::vector<CCursorValue> CCursorAnalysis::Compute(std::span<CAnalogObj* const> channels, int cursor, bool parallel,
                                                   const std::atomic<bool>* cancel)
{
    std::vector<CCursorValue> values(channels.size());
    auto evaluate = [&](size_t c) {
        // Cancelling skips channels not yet started; one under way finishes. Each call writes only
        // its own slot, so no lock is needed.
        if (cancel == nullptr || !*cancel)
            values[c] = channels[c]->EvaluateCursor(cursor);
    };
    if (!parallel || channels.size() < 2) {
        for (size_t c = 0; c < channels.size(); ++c)
            evaluate(c);
    } else {
        RunParallel(channels.size(), evaluate, {});
    }
    // Skipped slots hold default values, so a cancelled run gives up the whole list.
    if (cancel != nullptr && *cancel)
        return {};
    return values;
}

void CCursorAnalysis::Apply(CComtradeAssay& record, int cursor, std::vector<CCursorValue> values)
{
    const std::vector<CAnalogObj*> channels = record.AnalogChannels();
    // The empty list of a cancelled Compute stops here, leaving the channels' values untouched.
    if (values.size() != channels.size())
        return;
    for (size_t c = 0; c < channels.size(); ++c)
        channels[c]->SetCursorValue(cursor, std::move(values[c]));
}

void CCursorAnalysis::Evaluate(CComtradeAssay& record, int cursor)
{
    Apply(record, cursor, Compute(record, cursor));
}

void CCursorAnalysis::MarkPending(CComtradeAssay& record, int cursor)
{
    for (CAnalogObj* channel : record.AnalogChannels()) {
        // Changing a copy keeps the value's other fields as they were.
        CCursorValue value = channel->GetCursorValue(cursor);
        value.m_bPending = true;
        channel->SetCursorValue(cursor, std::move(value));
    }
}
