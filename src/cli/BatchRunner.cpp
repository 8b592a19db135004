/*
 * Runs a per-record function over a list of paths and puts what it gives for a record on the
 * output as one line of JSON. Run sends a path through Guarded, which turns a thrown
 * std::exception into an outcome, folds the status into the worst so far and writes the line
 * before the next path. A line is built whole by Line or streamed by StreamLine, and both reach
 * the file through Write. The Load functions serve the per-record functions: an empty optional
 * means go on, a filled one is the outcome to return.
 */
#include "cli/BatchRunner.h"

#include "cli/CommandLine.h"
#include "cli/RecordReport.h"
#include "cli/TolerantLoad.h"
#include "record/ComtradeAssay.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <exception>
#include <new>
#include <unistd.h>

using Json = nlohmann::ordered_json;

namespace {

CBatchRunner::SOutcome Failed(int status, int code, const std::string& error)
{
    CBatchRunner::SOutcome outcome;
    outcome.status = status;
    outcome.fields["code"] = code;
    outcome.fields["error"] = error;
    return outcome;
}

}  // namespace

int CBatchRunner::Run(const std::vector<std::string>& paths, const RecordFn& each) const
{
    int worst = 0;
    for (const std::string& path : paths) {
        const SOutcome outcome = Guarded(each, path);
        // Folded in before the write, so that a failed write still returns a status that counts
        // this record: by the default order a worst of 2 stays 2, and 0 becomes 1.
        worst = Worse(worst, outcome.status);
        if (!WriteOutcome(path, outcome)) {
            std::fprintf(stderr, "ondalis-cli: cannot write the output: %s\n", std::strerror(errno));
            return Worse(worst, CCommandLine::kExitFailedLoad);
        }
    }
    return worst;
}

// The ranks are compared but the status itself is returned, and a tie keeps a. With a rank that
// puts 1 above 3, Worse(3, 1) is 1, where std::max would give 3.
int CBatchRunner::Worse(int a, int b) const
{
    if (!m_fnRank)
        return std::max(a, b);
    return m_fnRank(b) > m_fnRank(a) ? b : a;
}

// std::bad_alloc is itself a std::exception, so its handler has to come first. A thrown value of
// another kind passes through and ends the run.
CBatchRunner::SOutcome CBatchRunner::Guarded(const RecordFn& each, const std::string& path)
{
    // One record that throws must not cost the lines of the records after it.
    try {
        return each(path);
    } catch (const std::bad_alloc&) {
        return Failed(CCommandLine::kExitFailedLoad, CComtradeAssay::kOutOfMemory, "not enough memory for " + path);
    } catch (const std::exception& e) {
        SOutcome outcome;
        outcome.status = CCommandLine::kExitFailedLoad;
        outcome.fields["error"] = e.what();
        return outcome;
    }
}

std::optional<CBatchRunner::SOutcome> CBatchRunner::Load(CComtradeAssay& record, const std::string& path)
{
    CTolerantLoad strict(false);
    return Load(record, path, strict);
}

std::optional<CBatchRunner::SOutcome> CBatchRunner::Load(CComtradeAssay& record, const std::string& path,
                                                         CTolerantLoad& load)
{
    const int code = load.Load(record, path);
    if (code == 0)
        return std::nullopt;
    SOutcome outcome;
    if (code == CComtradeAssay::kCannotOpen)
        outcome = Failed(CCommandLine::kExitUsage, code, "cannot read " + path);
    else if (code == CComtradeAssay::kOutOfMemory)
        outcome = Failed(CCommandLine::kExitFailedLoad, code, "not enough memory to load " + path);
    else
        outcome = Failed(CCommandLine::kExitFailedLoad, code, CRecordReport::Failure(code)["message"].get<std::string>());
    // Comes after the branches because they assign a whole new outcome, which would drop fields
    // added earlier.
    load.AddFields(outcome.fields);
    return outcome;
}

std::string CBatchRunner::Line(const std::string& path, const Json& fields)
{
    Json line;
    line["file"] = path;
    for (const auto& [key, value] : fields.items())
        line[key] = value;
    // With its default handler dump throws on invalid UTF-8, which a path may hold, and that throw
    // would come outside Guarded.
    return line.dump(-1, ' ', false, Json::error_handler_t::replace) + "\n";
}

bool CBatchRunner::StreamLine(const std::string& path, const std::function<void(CJsonWriter&)>& writeFields,
                              const CJsonWriter::Sink& out, std::size_t chunk)
{
    // A line shorter than a chunk still reaches the output in one piece.
    CJsonWriter writer([&out](std::string_view piece) { return out(piece); }, -1, chunk);
    writer.BeginObject();
    writer.Member("file", path);
    writeFields(writer);
    writer.EndObject();
    writer.LineBreak();
    return writer.Finish();
}

bool CBatchRunner::WriteOutcome(const std::string& path, const SOutcome& outcome) const
{
    if (!outcome.writeFields)
        return Write(Line(path, outcome.fields));
    return StreamLine(path, outcome.writeFields, [this](std::string_view piece) { return Write(piece); });
}

bool CBatchRunner::Write(std::string_view line) const
{
    // One write per line, past stdio's buffer: processes run side by side on one output file then never
    // split each other's lines, and a reader sees each record as soon as it is done.
    if (std::fflush(m_pOut) != 0)
        return false;
    const int fd = ::fileno(m_pOut);
    // A write may take only a part: if 60 of 100 bytes go out, done is 60 and the next call offers
    // the last 40. An interrupted call leaves done as it was and is repeated.
    for (std::size_t done = 0; done < line.size();) {
        const ssize_t n = ::write(fd, line.data() + done, line.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}
