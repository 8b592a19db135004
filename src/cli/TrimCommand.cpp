/*
 * Registers the trim command together with a callback that reads the options the parser has filled
 * in. The callback loads the record, turns the two sample numbers into record positions and hands
 * those positions, not the numbers, to the trimmer. A failing step returns its exit status at
 * once, so the trimmer only sees a loaded record and two positions that exist.
 */
#include "cli/TrimCommand.h"

#include "cli/CommandLine.h"
#include "cli/RecordReport.h"
#include "record/ComtradeAssay.h"
#include "record/RecordTrimmer.h"
#include "record/WriteGuard.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <new>
#include <string>

namespace {

constexpr int kExitFailedLoad = 1;

struct TrimArgs {
    std::string path;
    std::string base;
    int from = 0;
    int to = 0;
    bool binary = false;
    std::string encoding;
};

int Trim(const TrimArgs& args)
{
    CComtradeAssay record;
    record.SetEncodingChoice(args.encoding);
    const int code = record.Load(args.path);
    if (code == CComtradeAssay::kOutOfMemory)
        return CCommandLine::OutOfMemory(args.path);
    if (code == CComtradeAssay::kCannotOpen)
        return CCommandLine::Usage("cannot read " + args.path);
    // Codes that reach this point are load failures with a JSON description, which goes to
    // standard output with status 1.
    if (code != 0) {
        const std::string text = CRecordReport::Text(CRecordReport::Failure(code));
        std::printf("%s\n", text.c_str());
        return kExitFailedLoad;
    }
    // Sample numbers name positions as the cursors do: the first record with that number.
    const int first = record.Timeline().FindFirst(args.from);
    if (first < 0)
        return CCommandLine::Usage("--from: no sample " + std::to_string(args.from) + " in " + args.path);
    const int last = record.Timeline().FindFirst(args.to);
    if (last < 0)
        return CCommandLine::Usage("--to: no sample " + std::to_string(args.to) + " in " + args.path);
    CRecordTrimmer trimmer;
    CWriteGuard source;
    // The guard must know the source before Write receives it, since a target may name one of the
    // record's own files.
    source.Protect(args.path);
    try {
        if (trimmer.Write(record, first, last, args.base,
                          args.binary ? CRecordTrimmer::EType::Binary : CRecordTrimmer::EType::Ascii, source))
            return 0;
    } catch (const std::bad_alloc&) {
        return CCommandLine::Usage("not enough memory for the trimmed record");
    }
    // Not a usage error: no hint to the usage text.
    std::string message = trimmer.Error();
    // Keeps the error on one line: a line feed or carriage return inside it becomes a space, so a
    // CR LF pair leaves two.
    std::replace_if(
        message.begin(), message.end(), [](char c) { return c == '\n' || c == '\r'; }, ' ');
    std::fprintf(stderr, "ondalis-cli trim: %s\n", message.c_str());
    return CCommandLine::kExitUsage;
}

}  // namespace

void AddTrimCommand(CCommandLine& line)
{
    // The options write into this object during parsing, after this function has returned. The
    // callback's copy of the pointer keeps it alive until then.
    auto args = std::make_shared<TrimArgs>();
    CLI::App* trim = line.AddCommand("trim", [args]() { return Trim(*args); });
    trim->add_option("FILE.cfg", args->path)->required();
    // A validator's returned text is the error message, so an empty result means the value is
    // accepted.
    const CLI::Validator notEmpty(
        [](std::string& text) { return text.empty() ? std::string("must not be empty") : std::string(); }, "OUTBASE");
    trim->add_option("OUTBASE", args->base)->required()->check(notEmpty);
    AddNumberOption(*trim, "--from", args->from, 0, 2147483647)->required();
    AddNumberOption(*trim, "--to", args->to, 0, 2147483647)->required();
    // The check admits just these four spellings, so whatever is not binary here is ascii. Without
    // the option, binary keeps its default of false.
    trim->add_option_function<std::string>(
            "--type", [args](const std::string& text) { args->binary = text == "binary" || text == "BINARY"; })
        ->check(CLI::IsMember({"ascii", "ASCII", "binary", "BINARY"}));
    AddEncodingOption(*trim, args->encoding);
}
