#pragma once

#include "diagram/ObjectEx.h"
#include "diagram/SampleTimeline.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <vector>

class CAnalogObj;
class CComtradeAssay;
class CDigitalObj;
class CFile;
class CObjGroup;

// The readers of a record's data bytes (ASCII, and BINARY, BINARY32 and FLOAT32 records) into the
// record's channels, on all cores; the sample numbers and time stamps come back as pieces of a timeline.
class CDataDecoder {
public:
    struct Settings {
        // The bytes decoded per task (0: the readers' own choice).
        std::size_t chunkBytes = 0;
        // The memory the samples may take (none: what the process can still have, asked now).
        std::optional<std::uint64_t> memoryBudget;
        // The share of the decoding done (0 to 1); returning false cancels.
        std::function<bool(double)> progress;
    };

    CDataDecoder(CComtradeAssay& record, Settings settings);

    // 0, a file-error code, CComtradeAssay::kLoadCancelled or (reading a file) kDataChanged; throws
    // bad_alloc when the samples do not fit. The bytes are held in memory, or read from the open file in
    // pieces on all cores.
    int DecodeAscii(const char* data, std::size_t size);
    int DecodeBinary(const char* data, std::size_t size);
    int ReadAscii(const CFile& file);
    int ReadBinary(const CFile& file);
    // The sample numbers and time stamps of a decode that returned 0.
    std::vector<CSampleTimeline::Piece> TakePieces() { return std::move(m_pieces); }

    class Bytes;

private:
    int DecodeAscii(const Bytes& bytes);
    int DecodeBinary(const Bytes& bytes);
    struct RawRange {
        int min = 0;
        int max = 0;
        void Take(int v) { CObjectEx::UpdateRange(v, false, min, max); }
    };
    // The channels in the order of the data columns.
    struct ChannelMap {
        std::vector<CAnalogObj*> analog;
        std::vector<CObjGroup*> analogGroup;
        std::vector<CDigitalObj*> digital;
    };

    bool ReportProgress(double fraction) const;
    ChannelMap MapChannels() const;
    void ApplyRawRanges(const ChannelMap& map, const std::vector<RawRange>& ranges) const;
    // The tolerant reading's marks of missing integer values (BINARY -32768 where the channel's range
    // excludes it, BINARY32 0x80000000, ASCII 99999 from 1999 on): such channels become float samples
    // with NaN there; the rest keep their integers. Then the ranges are applied.
    static constexpr std::int64_t kNoMissingMark = std::numeric_limits<std::int64_t>::min();
    std::int64_t MissingMark(const CAnalogObj& ch) const;
    void MarkMissingValues(const ChannelMap& map, std::vector<RawRange>& ranges);
    // Throws bad_alloc, before anything is allocated, when records of analogBytes of values and digital
    // states each need more than the memory the load may take.
    void EnsureStorageFits(std::size_t records, std::size_t analogBytes, std::size_t digital) const;

    CComtradeAssay& m_record;
    Settings m_settings;
    std::vector<CSampleTimeline::Piece> m_pieces;
};
