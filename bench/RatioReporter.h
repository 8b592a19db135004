#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>

// The console report, keeping the seconds per iteration of every benchmark for the ratios printed at
// the end of a run.
class CRatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            std::string name = run.benchmark_name();
            name = name.substr(0, name.find("/iterations:"));
            m_seconds[name] = run.real_accumulated_time / static_cast<double>(run.iterations);
        }
        ConsoleReporter::ReportRuns(runs);
    }
    double Seconds(const std::string& name) const
    {
        const auto it = m_seconds.find(name);
        return it == m_seconds.end() ? 0.0 : it->second;
    }
    double Ratio(const std::string& a, const std::string& b) const
    {
        const double sb = Seconds(b);
        return sb > 0 ? Seconds(a) / sb : 0.0;
    }

private:
    std::map<std::string, double> m_seconds;
};
