#include "record/CursorAnalysis.h"

#include "model/AnalogObj.h"
#include "platform/ParallelRunner.h"
#include "record/ComtradeAssay.h"

#include <algorithm>
#include <cstdint>

namespace {

// About ten milliseconds of window sums on one core: below it a thread costs more than it saves.
constexpr std::int64_t kLongAnalysis = std::int64_t{1} << 24;

std::int64_t AnalysisCost(const CComtradeAssay& record)
{
    const std::int64_t window = std::max(record.m_nSamplesPerCycle, 1);
    const std::int64_t harmonics = std::max(record.m_nMaxHarmonic, 0) + 1;
    return static_cast<std::int64_t>(record.m_nAnalogCh) * window * harmonics;
}

}  // namespace

bool CCursorAnalysis::IsLong(const CComtradeAssay& record)
{
    return AnalysisCost(record) >= kLongAnalysis;
}

std::vector<CCursorValue> CCursorAnalysis::Compute(const CComtradeAssay& record, int cursor,
                                                   const std::atomic<bool>* cancel)
{
    const std::vector<CAnalogObj*> channels = record.AnalogChannels();
    std::vector<CCursorValue> values(channels.size());
    auto evaluate = [&](size_t c) {
        if (cancel == nullptr || !*cancel)
            values[c] = channels[c]->EvaluateCursor(cursor);
    };
    if (!IsLong(record) || channels.size() < 2) {
        for (size_t c = 0; c < channels.size(); ++c)
            evaluate(c);
    } else {
        RunParallel(channels.size(), evaluate, {});
    }
    if (cancel != nullptr && *cancel)
        return {};
    return values;
}

void CCursorAnalysis::Apply(CComtradeAssay& record, int cursor, std::vector<CCursorValue> values)
{
    const std::vector<CAnalogObj*> channels = record.AnalogChannels();
    if (values.size() != channels.size())
        return;
    for (size_t c = 0; c < channels.size(); ++c)
        channels[c]->SetCursorValue(cursor, std::move(values[c]));
}

void CCursorAnalysis::Evaluate(CComtradeAssay& record, int cursor)
{
    Apply(record, cursor, Compute(record, cursor));
}
