#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class CComtradeAssay;

// Why a load failed, in words a user can act on: the code, what it means, and where it happened (a
// line of the configuration or of the data file, and the field on that line).
class CLoadError {
public:
    enum class EFile { None, Config, Data };
    // A damaged line may be very long; only so much of it is kept for showing.
    static constexpr std::size_t kMaxLineBytes = 160;

    // The short English meaning of a load's code; empty for a code no load returns.
    static std::string Meaning(int code);
    // Every code a load (strict or tolerant) or the viewer's loader can return.
    static const std::vector<int>& KnownCodes();

    // The failure a load of record ended with code: the place the parse steps noted for it, or for a
    // data-file code the data line found again. Only the code and its meaning when no place is known.
    static CLoadError Describe(const CComtradeAssay& record, int code);

    void Clear() { *this = CLoadError{}; }
    // Keeps the line (cut to kMaxLineBytes); null when the file has no such line.
    void SetPlace(EFile file, long long line, std::optional<std::string_view> text, std::string field);
    bool HasPlace() const { return m_eFile != EFile::None; }
    // "line 2 of the configuration: '5, 3A,2D' (analog channel count)"; empty without a place.
    std::string PlaceText() const;

    int m_nCode = 0;
    EFile m_eFile = EFile::None;
    long long m_nLine = 0;       // counted from 1 in the file; 0 when no line is concerned
    bool m_bLineFound = false;   // false when the file ends before that line
    std::string m_strLineText;   // the line as read
    std::string m_strField;      // what on the line failed, e.g. "analog channel count (field 2)"

private:
    // For 34 and 35: the first data line whose sample number or time stamp is out of range, or that
    // holds fewer fields than the channels need, as the ASCII reader finds it.
    void LocateDataLine(const CComtradeAssay& record);
};
