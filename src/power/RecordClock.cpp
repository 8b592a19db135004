#include "power/RecordClock.h"

#include "record/ComtradeAssay.h"

#include <cmath>

std::optional<double> CRecordClock::MsBetween(int from, int to) const
{
    const double seconds = m_record.SecondsBetween(from, to);
    if (std::isfinite(seconds))
        return seconds * 1000.0;
    const CSampleTimeline& timeline = m_record.Timeline();
    if (from < 0 || to < 0 || from >= timeline.GetCount() || to >= timeline.GetCount())
        return std::nullopt;
    const double micros = static_cast<double>(timeline.GetTime(to) - timeline.GetTime(from)) *
                          m_record.MicrosPerStamp();
    return std::isfinite(micros) ? std::optional<double>(micros / 1000.0) : std::nullopt;
}

std::optional<double> CRecordClock::MsFromTrigger(int position) const
{
    const std::optional<double> fromFirst = MsFromFirst(position);
    if (!fromFirst)
        return std::nullopt;
    const double trigger = m_record.GetTriggerOffset() * 1000.0;
    // A trigger on a sample (to a nanosecond) times the others from that sample, free of the rounding
    // of its decimal seconds.
    const int on = m_record.m_nTriggerSample;
    if (on >= 0 && on < Count())
        if (const std::optional<double> onMs = MsFromFirst(on); onMs && std::fabs(*onMs - trigger) < 1e-6)
            return MsBetween(on, position);
    // Else from the trigger's own time, which need not fall on a sample.
    return *fromFirst - trigger;
}

std::int64_t CRecordClock::SampleAt(int position) const
{
    return m_record.Timeline().GetSample(position);
}

int CRecordClock::Count() const
{
    return m_record.Timeline().GetCount();
}
