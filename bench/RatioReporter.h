#pragma once
// The console report of Google Benchmark that also keeps each benchmark's time per iteration,
// so that a run can print its ratios to a baseline measured in the same run. A benchmark run
// with repetitions counts with its fastest one: other work on the machine only ever adds time.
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
        for (const Run& r : runs) {
            if (r.run_type != Run::RT_Iteration || r.iterations <= 0 || r.error_occurred)
                continue;
            const double s = r.real_accumulated_time / double(r.iterations);
            const auto [it, fresh] = seconds.try_emplace(r.run_name.str(), s);
            if (!fresh && s < it->second)
                it->second = s;
        }
        ConsoleReporter::ReportRuns(runs);
    }
    // Benchmarks are named as Google Benchmark names them, "/iterations:N" and "/repeats:N"
    // included.
    void ratio(const char* what, const std::string& ours, const std::string& bare,
               const char* aim) const
    {
        const auto a = seconds.find(ours), b = seconds.find(bare);
        if (a == seconds.end() || b == seconds.end() || b->second <= 0) {
            std::printf("%-22s not measured\n", what);
            return;
        }
        PrintRatio(what, a->second, b->second, aim);
    }
    // One line of the ratio table, also for programs that measure without Google Benchmark.
    static void PrintRatio(const char* what, double ours, double bare, const char* aim)
    {
        std::printf("%-22s %10.2f us, baseline %10.2f us, ratio %6.2f %s\n", what, ours * 1e6,
                    bare * 1e6, ours / bare, aim);
    }
};

// A benchmark program's main: runs the benchmarks the command line selects, then `ratios`.
// Repetitions of different benchmarks take turns in a random order, so that a benchmark and
// its baseline meet the same spells of other work on the machine.
inline int RunWithRatios(int argc, char** argv,
                         const std::function<void(const RatioReporter&)>& ratios)
{
    std::vector<char*> args(argv, argv + argc);
    char interleave[] = "--benchmark_enable_random_interleaving=true";
    args.insert(args.begin() + 1, interleave);
    argc = int(args.size());
    argv = args.data();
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
