#pragma once

#include <string>

// What `ondalis-cli report` was asked, in plain fields, handed to the drawing library as the render
// request is (see RenderRequest.h).
struct CReportRequest {
    std::string record;
    std::string out;
    std::string comment;
    std::string setsPath;
    std::string lineText;
    bool tolerant = false;
    std::string encoding;
};

inline constexpr const char* kReportEntryName = "ondalis_report_v1";
using ReportEntry = int (*)(const CReportRequest& request);
