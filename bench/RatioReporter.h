#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

// The console report, keeping the seconds per iteration of every run of every benchmark for the ratios
// printed at the end: a benchmark's figure is the median of its repetitions, so that the ratios do not
// depend on the order the benchmarks ran in nor on how often each was repeated.
class CRatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            if (run.error_occurred || run.iterations <= 0)
                continue;
            const double seconds = run.real_accumulated_time / static_cast<double>(run.iterations);
            // The aggregates of the repetitions are figures of their own, not more runs; their median
            // stands in only where the runs themselves were not reported.
            if (run.run_type == Run::RT_Aggregate) {
                if (run.aggregate_name == "median")
                    m_medians[Key(run)] = seconds;
                continue;
            }
            m_seconds[Key(run)].push_back(seconds);
        }
        ConsoleReporter::ReportRuns(runs);
    }
    // The median over the benchmark's repetitions (the name as registered, with its arguments), or 0.
    double Seconds(const std::string& name) const
    {
        if (const auto it = m_seconds.find(name); it != m_seconds.end())
            return Median(it->second);
        const auto it = m_medians.find(name);
        return it == m_medians.end() ? 0.0 : it->second;
    }
    double Ratio(const std::string& a, const std::string& b) const
    {
        const double sb = Seconds(b);
        return sb > 0 ? Seconds(a) / sb : 0.0;
    }

private:
    // The name without the suffixes a run adds (iterations, repetitions, threads, minimum time).
    static std::string Key(const Run& run)
    {
        const std::string& args = run.run_name.args;
        return args.empty() ? run.run_name.function_name : run.run_name.function_name + "/" + args;
    }
    static double Median(std::vector<double> values)
    {
        std::sort(values.begin(), values.end());
        const size_t n = values.size();
        return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
    }

    std::map<std::string, std::vector<double>> m_seconds;
    std::map<std::string, double> m_medians;
};
