#pragma once

// Kinds of signal groups and types of diagram objects.
enum ObjectKind : int {
    kKindOther = 0,
    kKindVoltage = 1,
    kKindCurrent = 2,
    kKindFrequency = 3,
    kKindDigital = 4,
    kKindTrigger = 5,
    // A quantity the power layer computes from the channels, drawn as a row of its own.
    kKindCalculated = 6,
};

// Which groups a walk over the record's rows visits.
enum class EGroupFilter {
    All,
    Channels,  // every group but the trigger window
    Analog,    // the analog channels: neither the digital group, the trigger window nor a calculated row
    Digital,
    Calculated,
};

constexpr bool PassesFilter(int kind, EGroupFilter filter)
{
    switch (filter) {
    case EGroupFilter::All: return true;
    case EGroupFilter::Channels: return kind != kKindTrigger;
    case EGroupFilter::Analog: return kind != kKindTrigger && kind != kKindDigital && kind != kKindCalculated;
    case EGroupFilter::Digital: return kind == kKindDigital;
    case EGroupFilter::Calculated: return kind == kKindCalculated;
    }
    return false;
}
