#pragma once

#include "record/WriteGuard.h"

#include <cstdint>
#include <functional>
#include <limits>
#include <string>

class CComtradeAssay;

// The record's samples as comma-separated text: a heading row with the channel names and units, then per
// data record its sample number, the time in microseconds from the first record, every analog value
// scaled as the view shows it (a x raw + b, times the ratio on the primary side) and every status state.
// Numbers are written in the C locale, each the shortest text that reads back to the same double, whole
// numbers without an exponent.
class CSampleExport {
public:
    struct Options {
        bool primary = false;
        // The records whose sample numbers lie in [fromSample, toSample].
        std::int64_t fromSample = std::numeric_limits<std::int64_t>::min();
        std::int64_t toSample = std::numeric_limits<std::int64_t>::max();
    };
    // fraction done from 0 to 1; false cancels.
    using ProgressFn = std::function<bool(double fraction)>;
    enum class EResult { Written, Cancelled, Failed, Refused };

    static std::string Number(double value);
    static std::string HeaderRow(const CComtradeAssay& record);
    // The row of data record position, with its line break.
    static std::string Row(const CComtradeAssay& record, int position, bool primary);
    // Microseconds from the first record: from the sampling rates where the configuration gives one, else
    // from the time stamps times the multiplier in their unit (nanoseconds in a 2013 record whose times have
    // them), 16-bit time stamps that wrap at 65,536 counted on; NaN when the record has neither.
    static double MicrosAt(const CComtradeAssay& record, int position);
    // The same for positions 0 .. count - 1 into out, in one pass.
    static void MicrosColumn(const CComtradeAssay& record, int count, double* out);
    // How many records the options select.
    static int CountRows(const CComtradeAssay& record, const Options& options);

    // The whole text in memory.
    static std::string Text(const CComtradeAssay& record, const Options& options);
    // Writes into a temporary file beside path (beside a link's target) and renames it over path, so that a
    // failed or cancelled export leaves an existing file as it was. Refused, with nothing written, when path
    // is a file of the guard's records or of this record. error tells why after Failed and Refused.
    static EResult Write(const CComtradeAssay& record, const std::string& path, const Options& options,
                         std::string& error, const ProgressFn& progress = {}, const CWriteGuard& guard = CWriteGuard());

    // The cursor values table as tab-separated lines: heading, then per analog channel its name, unit and
    // the instantaneous, RMS and fundamental texts at cursor 1 and at cursor 2. Evaluates the channels at
    // both cursors.
    static std::string CursorTable(CComtradeAssay& record);
};
