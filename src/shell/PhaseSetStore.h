#pragma once

#include "power/PowerSystem.h"

#include <QString>

#include <optional>

class CComtradeAssay;

// The phase sets and bays the user set for a recorder, kept in the viewer's settings. A recorder is
// its station and device names with its analog channels' names, so a record of the same recorder
// finds them again and a record whose channels differ does not.
class CPhaseSetStore {
public:
    // The settings key of the record's recorder.
    static QString RecorderKey(const CComtradeAssay& record);
    // What the user set for the record's recorder; nothing when nothing was kept.
    static std::optional<CPowerSystem> Load(const CComtradeAssay& record);
    // Keeps the system for the record's recorder; a system equal to the one found at load is forgotten
    // instead, so the record follows what is found again.
    static void Save(const CComtradeAssay& record, const CPowerSystem& system, const CPowerSystem& found);
};
