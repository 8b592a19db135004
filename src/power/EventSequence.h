#pragma once

#include "power/ContactRole.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class CComtradeAssay;

// Every status change of a record in time order, the trip and breaker contacts among them recognised by
// name, and each breaker's reclosings: an opening followed by a closing of the same breaker.
class CEventSequence {
public:
    // What a change of a recognised contact means.
    enum class EAction { None, Trip, TripReset, BreakerOpen, BreakerClose };

    struct SEvent {
        int channel = 0;  // the status channel's index in the record
        std::string name;
        int state = 0;  // the new state
        int position = 0;
        std::int64_t sample = 0;
        double msFromTrigger = 0.0;
        std::optional<double> msFromInception;
        CContactRole role;
        EAction action = EAction::None;
    };

    struct SReclosing {
        std::string name;
        int openPosition = 0;
        int closePosition = 0;
        double openMs = 0.0;  // from the trigger
        double closeMs = 0.0;
        double deadMs = 0.0;
    };

    // inception: the fault's position, for the operating times; nothing without a fault.
    static CEventSequence Of(const CComtradeAssay& record, std::optional<int> inception);

    static const char* ActionName(EAction action);

    const std::vector<SEvent>& Events() const { return m_arrEvents; }
    const std::vector<SReclosing>& Reclosings() const { return m_arrReclosings; }
    // The first change of this action at or after the inception, for its operating time.
    const SEvent* FirstAfterInception(EAction action) const;

private:
    void FindReclosings();

    std::vector<SEvent> m_arrEvents;
    std::vector<SReclosing> m_arrReclosings;
};
