#pragma once

class CComtradeAssay;
class CJsonWriter;

// The JSON description of a loaded record printed by `ondalis-cli info`.
class CRecordReport {
public:
    static void WriteInfo(CJsonWriter& json, const CComtradeAssay& record);
    static void WriteFailure(CJsonWriter& json, int code);
    // Every analog channel's cursor-1 values at sample position `sample`, with both axis scales.
    static void WriteAnalysis(CJsonWriter& json, CComtradeAssay& record, int sample, bool primary);
};
