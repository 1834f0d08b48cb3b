#pragma once
// The console report of Google Benchmark that also keeps each benchmark's time per iteration,
// so that a run can print its ratios to a baseline measured in the same run.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

class RatioReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> seconds;
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& r : runs)
            if (r.run_type == Run::RT_Iteration && r.iterations > 0)
                seconds[r.benchmark_name()] = r.real_accumulated_time / double(r.iterations);
        ConsoleReporter::ReportRuns(runs);
    }
    void ratio(const char* what, const std::string& ours, const std::string& bare, const char* aim) const
    {
        const auto a = seconds.find(ours), b = seconds.find(bare);
        if (a == seconds.end() || b == seconds.end() || b->second <= 0)
            return;
        std::printf("%-22s %10.2f us, bare %10.2f us, ratio %6.2f %s\n", what, a->second * 1e6,
                    b->second * 1e6, a->second / b->second, aim);
    }
};

// A benchmark program's main: runs the benchmarks the command line selects, then `ratios`.
inline int RunWithRatios(int argc, char** argv, const std::function<void(const RatioReporter&)>& ratios)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\n");
    ratios(reporter);
    benchmark::Shutdown();
    return 0;
}
