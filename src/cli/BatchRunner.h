#pragma once

#include "cli/JsonWriter.h"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class CComtradeAssay;
class CJsonWriter;
class CTolerantLoad;

// One command of ondalis-cli run over several records. Each record is read, reported as one line of
// compact JSON (JSON Lines) that starts with its "file", and freed before the next one is read, so a long
// run holds one record at a time and its output can be read while it runs. The run's status is the worst
// record's: by default the largest status the one-record command would have given.
class CBatchRunner {
public:
    // What a command gives for one record: its status and the fields of its line after "file".
    struct SOutcome {
        SOutcome(int s = 0, nlohmann::ordered_json f = nlohmann::ordered_json::object())
            : status(s), fields(std::move(f))
        {
        }
        int status = 0;
        nlohmann::ordered_json fields = nlohmann::ordered_json::object();
        // When set, writes the line's members after "file" in place of `fields`, so that the line of a
        // record of a million channels is never held whole; what it reads lives as long as the outcome.
        std::function<void(CJsonWriter&)> writeFields;
    };
    using RecordFn = std::function<SOutcome(const std::string& path)>;
    // Orders statuses from best to worst, for commands whose statuses are not ranked by their value.
    using RankFn = std::function<int(int status)>;

    explicit CBatchRunner(std::FILE* out, RankFn rank = nullptr) : m_pOut(out), m_fnRank(std::move(rank)) {}

    // Calls each on every path in order, writing its line before the next call; returns the worst status.
    // A record whose function throws is reported with "error" and status 1, and the run goes on. A line
    // that cannot be written ends the run with at least status 1.
    int Run(const std::vector<std::string>& paths, const RecordFn& each) const;

    // Loads path into record. Returns nothing when it loaded, else the record's outcome: "code" (the load's
    // own code) and "error" (its message), with status 1, or 2 for a file that cannot be read.
    static std::optional<SOutcome> Load(CComtradeAssay& record, const std::string& path);
    // The same through load (strict, then tolerant when it was asked for), whose fields the outcome gains.
    static std::optional<SOutcome> Load(CComtradeAssay& record, const std::string& path, CTolerantLoad& load);

    // {"file": path, fields...} on one line with its line break; invalid UTF-8 becomes U+FFFD.
    static std::string Line(const std::string& path, const nlohmann::ordered_json& fields);
    // The same line written through writeFields into out; false when a piece could not be written.
    static bool StreamLine(const std::string& path, const std::function<void(CJsonWriter&)>& writeFields,
                           const CJsonWriter::Sink& out, std::size_t chunk = CJsonWriter::kChunk);

private:
    static SOutcome Guarded(const RecordFn& each, const std::string& path);
    // Writes one line, or a piece of a long one, in one write where the system allows.
    bool Write(std::string_view text) const;
    bool WriteOutcome(const std::string& path, const SOutcome& outcome) const;
    // The worse of two statuses.
    int Worse(int a, int b) const;

    std::FILE* m_pOut;
    RankFn m_fnRank;
};
