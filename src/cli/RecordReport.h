#pragma once

#include <nlohmann/json.hpp>

#include <string>

class CComtradeAssay;
class CJsonWriter;

// The JSON descriptions of a record printed by ondalis-cli; keys keep the order they are added in.
class CRecordReport {
public:
    // The loaded record as `ondalis-cli info` prints it, written as members into an open object: its
    // own fields (InfoHead), then its groups and channels one at a time, so that the text of a record of
    // a million channels is never held whole.
    static void WriteInfo(const CComtradeAssay& record, CJsonWriter& out);
    static nlohmann::ordered_json InfoHead(const CComtradeAssay& record);
    static nlohmann::ordered_json Failure(int code);
    // Every analog channel's cursor-1 values at sample position `sample`, with both axis scales.
    static nlohmann::ordered_json Analysis(CComtradeAssay& record, int sample, bool primary);
    // The same array written one channel at a time.
    static void WriteAnalysis(CComtradeAssay& record, int sample, bool primary, CJsonWriter& out);

    // Two-space indentation. Texts of a record are bytes: invalid UTF-8 is written as U+FFFD so that the
    // output stays valid JSON; non-finite numbers are written as null.
    static std::string Text(const nlohmann::ordered_json& json);
};
