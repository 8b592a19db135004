/*
 * Turns the status channels into one list of changes ordered by position, then pairs breaker
 * openings with closings in it. The channels are scanned in parallel, each into its own list, and
 * the lists are joined and sorted before the pairing, which depends on that order. Times from the
 * inception exist only when the caller supplies one.
 */
#include "power/EventSequence.h"

#include "model/DigitalObj.h"
#include "platform/ParallelRunner.h"
#include "power/RecordClock.h"
#include "record/ComtradeAssay.h"

#include <algorithm>
#include <cmath>

namespace {

// A breaker's state is read through its contact kind: state 0 means open on a 52a contact but
// closed on a 52b.
CEventSequence::EAction ActionOf(const CContactRole& role, int state)
{
    using EAction = CEventSequence::EAction;
    if (role.IsTrip())
        return state != 0 ? EAction::Trip : EAction::TripReset;
    if (role.IsBreaker())
        return role.ShowsOpen(state) ? EAction::BreakerOpen : EAction::BreakerClose;
    return EAction::None;
}

}  // namespace

// Gives an empty string, not null, for a change without a recognised meaning.
const char* CEventSequence::ActionName(EAction action)
{
    switch (action) {
    case EAction::Trip:
        return "trip";
    case EAction::TripReset:
        return "trip reset";
    case EAction::BreakerOpen:
        return "breaker open";
    case EAction::BreakerClose:
        return "breaker close";
    case EAction::None:
        break;
    }
    return "";
}

CEventSequence CEventSequence::Of(const CComtradeAssay& record, std::optional<int> inception)
{
    CEventSequence result;
    const CRecordClock clock(record);
    const std::vector<CDigitalObj*> channels = record.DigitalChannels();
    // Each channel's changes on its own thread, joined in channel order before the sort by time.
    std::vector<std::vector<SEvent>> found(channels.size());
    RunParallel(
        channels.size(),
        [&](size_t c) {
            const CDigitalObj& ch = *channels[c];
            const int count = std::min(ch.GetValueCount(), clock.Count());
            if (count == 0)
                return;
            const CContactRole role = CContactRole::Of(ch.GetName());
            // The first state is only the starting point: a contact already set when the record
            // begins gives no event until it changes.
            int previous = ch.GetState(0);
            for (int k = 1; k < count; ++k) {
                const int state = ch.GetState(k);
                if (state == previous)
                    continue;
                previous = state;
                SEvent event;
                event.channel = static_cast<int>(c);
                event.name = ch.GetName();
                event.state = state;
                event.position = k;
                event.sample = clock.SampleAt(k);
                // NaN stands for an unknown trigger time and carries into the dead time of a
                // reclosing. The sort goes by position, so it cannot upset the order.
                event.msFromTrigger = clock.MsFromTrigger(k).value_or(std::nan(""));
                if (inception)
                    event.msFromInception = clock.MsBetween(*inception, k);
                event.role = role;
                event.action = ActionOf(role, state);
                found[c].push_back(std::move(event));
            }
        },
        nullptr);
    for (std::vector<SEvent>& events : found)
        result.m_arrEvents.insert(result.m_arrEvents.end(), std::make_move_iterator(events.begin()),
                                  std::make_move_iterator(events.end()));
    // The stable sort keeps changes at the same position in channel order, so the result is the
    // same on every run.
    std::stable_sort(result.m_arrEvents.begin(), result.m_arrEvents.end(),
                     [](const SEvent& a, const SEvent& b) { return a.position < b.position; });
    result.FindReclosings();
    return result;
}

// The pointers held here go into m_arrEvents, which must not change during the loop.
void CEventSequence::FindReclosings()
{
    // The events are in time order: each breaker's opening waits for its next closing.
    std::vector<const SEvent*> openings;
    for (const SEvent& event : m_arrEvents) {
        // Breakers are told apart by channel, not by name, so an opening is matched only with a
        // closing on the same contact. A second opening while one waits is ignored, and so is a
        // closing with none waiting.
        auto open = std::find_if(openings.begin(), openings.end(),
                                 [&event](const SEvent* o) { return o->channel == event.channel; });
        if (event.action == EAction::BreakerOpen && open == openings.end()) {
            openings.push_back(&event);
        } else if (event.action == EAction::BreakerClose && open != openings.end()) {
            SReclosing r;
            r.name = event.name;
            r.openPosition = (*open)->position;
            r.closePosition = event.position;
            r.openMs = (*open)->msFromTrigger;
            r.closeMs = event.msFromTrigger;
            r.deadMs = r.closeMs - r.openMs;
            m_arrReclosings.push_back(std::move(r));
            openings.erase(open);
        }
    }
}

// Null when no such change follows, or when the sequence was made without an inception. The
// pointer goes into this sequence's own list and lives no longer than that.
const CEventSequence::SEvent* CEventSequence::FirstAfterInception(EAction action) const
{
    for (const SEvent& event : m_arrEvents)
        if (event.action == action && event.msFromInception && *event.msFromInception >= 0.0)
            return &event;
    return nullptr;
}
