#pragma once

#include <string>

class CComtradeAssay;

// What Ctrl+C in the diagrams puts on the clipboard, as tab-separated lines: the two cursors (label,
// sample, ms from the trigger), Δt (label, ms, samples), then a heading row and one row per analog
// channel in the diagrams' order: name, unit, and for cursor 1 and then cursor 2 the instantaneous
// value, RMS, fundamental magnitude, fundamental angle in degrees and THD in percent. The values are
// bare numbers in the C locale (seven significant digits, units only in the unit column), so that a spreadsheet reads
// them as numbers; a value the analysis has not given is an empty cell.
class CCursorCopy {
public:
    // Evaluates every channel at both cursors first.
    static std::string Text(CComtradeAssay& record);
};
