#pragma once

#include <string>
#include <string_view>

// Units as relays of other scripts write them: Cyrillic "кВ", "кА", "мА", "Гц" are the kV, kA, mA and
// Hz of a Latin one, so they classify alike.
class CUnitText {
public:
    // The unit with each such letter replaced by its Latin counterpart; other text as it is.
    static std::string Latin(std::string_view unit);
};
