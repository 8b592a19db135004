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
