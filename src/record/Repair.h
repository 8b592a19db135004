#pragma once

#include <string>

// One place where a configuration was read other than as written: the line (counted from 1 in the
// file as given), what was off in which field, the text found there and what was taken instead.
struct SRepair {
    long long line = 0;
    std::string field;    // what was off, e.g. "blank before the count"
    std::string found;    // the text as found
    std::string assumed;  // what was taken, e.g. "read 22"

    // "line 2: ' 22A': blank before the count, read 22"
    std::string Text() const;
};
