#pragma once

class CComtradeAssay;
class CJsonWriter;

// The JSON description of a loaded record printed by `ondalis-cli info`.
class CRecordReport {
public:
    static void WriteInfo(CJsonWriter& json, const CComtradeAssay& record);
    static void WriteFailure(CJsonWriter& json, int code);
};
