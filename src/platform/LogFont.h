#pragma once

#include <string>

// Font description; heights are in logical units (0.1 mm).
struct LOGFONT {
    int lfHeight = 0;
    int lfWidth = 0;
    int lfEscapement = 0;
    int lfOrientation = 0;
    int lfWeight = 400;
    bool lfItalic = false;
    bool lfUnderline = false;
    bool lfStrikeOut = false;
    std::string lfFaceName;  // UTF-8
    bool operator==(const LOGFONT&) const = default;
};
