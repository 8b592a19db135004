#pragma once

#include "record/WriteGuard.h"

#include <string>
#include <vector>

class CComtradeAssay;

// Writes the records between two positions of a loaded record as a new 1999 record (BASE.cfg, BASE.dat
// and, when the record has a header, BASE.hdr). The configuration keeps its lines as read except for the
// revision year, the one sampling rate with the new last sample, the first time stamp (its time of day moved, its
// date as written unless the move passes midnight), the file type and the
// time multiplier; the trigger time stays as it was, so the trigger keeps its moment. Sample numbers run from 1
// and the time stamps are shifted so that the first kept one is 0; stamps that count nanoseconds or fall
// back (16-bit ones that wrapped) are written as the record's times in the multiplier's microseconds. Raw
// values are written unchanged, ASCII values with fractions as the data file has their text (a BINARY file
// refuses them), except in a BINARY file a channel holding values above 32767: written less 32768, with b,
// the minimum and the maximum moved to match, so that a x raw + b stays the same for every reader of signed
// 16-bit values.
class CRecordTrimmer {
public:
    enum class EType { Ascii, Binary };

    // Positions are indices into the record's samples (0 is the first), in either order, both kept.
    // Refuses targets that are files of the guard's records or of this record (its data and header).
    // Returns false with Error() set; then no target file has been created or changed.
    bool Write(const CComtradeAssay& record, int fromPosition, int toPosition, const std::string& base, EType type,
               const CWriteGuard& guard = CWriteGuard());

    const std::string& Error() const { return m_strError; }
    // Why Write would refuse base before writing anything ("" when it would not): an empty file name, or a
    // target that is a file of the guard's records or of this record.
    static std::string Refusal(const CComtradeAssay& record, const std::string& base, const CWriteGuard& guard);
    // The files Write replaces (or, for the header of a record without one, removes).
    static std::vector<std::string> TargetFiles(const std::string& base);

    // The configuration text that Write would put into BASE.cfg; "" with Error() set when it cannot be made.
    std::string BuildConfig(const CComtradeAssay& record, int first, int last, EType type);
    // The data file's bytes; "" with Error() set when a value does not fit the type.
    std::string BuildData(const CComtradeAssay& record, int first, int last, EType type);

private:
    bool Fail(std::string message);
    // The header as the file holds it, also beyond what the load keeps; false when it cannot be read.
    static bool HeaderBytes(const CComtradeAssay& record, std::string& bytes);

    std::string m_strError;
};
