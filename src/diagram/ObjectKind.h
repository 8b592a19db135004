#pragma once

// Kinds of signal groups and types of diagram objects.
enum ObjectKind : int {
    kKindOther = 0,
    kKindVoltage = 1,
    kKindCurrent = 2,
    kKindFrequency = 3,
    kKindDigital = 4,
    kKindTrigger = 5,
};

// Which groups a walk over the record's rows visits.
enum class EGroupFilter {
    All,
    Channels,  // every group but the trigger window
    Analog,    // neither the digital group nor the trigger window
    Digital,
};

constexpr bool PassesFilter(int kind, EGroupFilter filter)
{
    switch (filter) {
    case EGroupFilter::All: return true;
    case EGroupFilter::Channels: return kind != kKindTrigger;
    case EGroupFilter::Analog: return kind != kKindTrigger && kind != kKindDigital;
    case EGroupFilter::Digital: return kind == kKindDigital;
    }
    return false;
}
