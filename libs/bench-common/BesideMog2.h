#pragma once

// The figures of a background model and of OpenCV's MOG2 on the same frames,
// gathered while a benchmark program runs and printed at its end, a line per
// scene and row (one thread; several threads) with each figure beside its
// goal: time per frame, worst frame over the median, resident memory.

#include <benchmark/benchmark.h>

#include <array>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

class BesideMog2
{
public:
    enum Who { OursOneThread, OursThreads, Mog2OneThread, Mog2Threads };

    struct Figures
    {
        bool measured = false;
        double msPerFrame = 0;    // median
        double worstOverMedian = 0;
        double megabytes = 0;     // resident memory the model added
    };

    static BesideMog2& results()
    {
        static BesideMog2 all;
        return all;
    }

    void record(const std::string& scene, Who who, double msPerFrame, double worstOverMedian, double megabytes)
    {
        if (m_rows.find(scene) == m_rows.end())
            m_order.push_back(scene);
        Figures& f = m_rows[scene][who];
        f.measured = true;
        f.msPerFrame = msPerFrame;
        f.worstOverMedian = worstOverMedian;
        f.megabytes = megabytes;
    }

    // A benchmark program's main: runs its benchmarks, then prints the table
    // (see print()).
    static int main(int argc, char** argv, const char* title, const char* threadsLabel, double ratioGoal,
                    double worstGoal)
    {
        benchmark::Initialize(&argc, argv);
        if (benchmark::ReportUnrecognizedArguments(argc, argv))
            return 1;
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
        results().print(title, threadsLabel, ratioGoal, worstGoal);
        return 0;
    }

    // `ratioGoal`: most time per frame, as a multiple of MOG2's; `worstGoal`:
    // most worst frame over median (0: none set). One line per scene and
    // row (one thread; `threadsLabel`, the model's threads beside OpenCV's),
    // each figure beside its goal and whether it is met.
    void print(const char* title, const char* threadsLabel, double ratioGoal, double worstGoal) const
    {
        if (m_order.empty())
            return;
        std::printf("\n%s\n", title);
        std::printf("%-22s %-16s %11s %11s %8s %6s %4s   %12s %6s %4s   %9s %9s\n", "scene", "row", "model", "MOG2",
                    "x MOG2", "goal", "met", "worst/median", "goal", "met", "MB model", "MB MOG2");
        const struct
        {
            const char* label;
            Who ours, mog2;
        } rows[] = {{"1 thread", OursOneThread, Mog2OneThread}, {threadsLabel, OursThreads, Mog2Threads}};
        for (const std::string& scene : m_order)
            for (const auto& row : rows) {
                const Figures& ours = m_rows.at(scene)[row.ours];
                const Figures& mog2 = m_rows.at(scene)[row.mog2];
                if (!ours.measured && !mog2.measured)
                    continue;
                const bool both = ours.measured && mog2.measured && mog2.msPerFrame > 0;
                const double r = both ? ours.msPerFrame / mog2.msPerFrame : 0;
                std::printf("%-22s %-16s %11s %11s %8s %6.2f %4s   %12s %6s %4s   %9s %9s\n", scene.c_str(), row.label,
                            figure(ours, ours.msPerFrame, "%.2f ms").c_str(),
                            figure(mog2, mog2.msPerFrame, "%.2f ms").c_str(), both ? number(r, "%.2f").c_str() : "-",
                            ratioGoal, both ? (r <= ratioGoal ? "yes" : "NO") : "-",
                            figure(ours, ours.worstOverMedian, "%.2f").c_str(),
                            worstGoal > 0 ? number(worstGoal, "%.2f").c_str() : "-",
                            worstGoal > 0 && ours.measured ? (ours.worstOverMedian <= worstGoal ? "yes" : "NO") : "-",
                            figure(ours, ours.megabytes, "%.1f").c_str(), figure(mog2, mog2.megabytes, "%.1f").c_str());
            }
        std::printf("goals: at most %.1f x MOG2's time per frame", ratioGoal);
        if (worstGoal > 0)
            std::printf("; no frame over %.0f x the median", worstGoal);
        std::printf(" (MOG2's own worst frame over median: ");
        const char* separator = "";
        for (const std::string& scene : m_order) {
            const Figures& mog2 = m_rows.at(scene)[Mog2OneThread];
            if (mog2.measured)
                std::printf("%s%s %.2f", separator, scene.c_str(), mog2.worstOverMedian);
            separator = ", ";
        }
        std::printf(")\n");
    }

private:
    static std::string number(double value, const char* format)
    {
        char text[32];
        std::snprintf(text, sizeof text, format, value);
        return text;
    }
    static std::string figure(const Figures& f, double value, const char* format)
    {
        return f.measured ? number(value, format) : "-";
    }

    std::map<std::string, std::array<Figures, 4>> m_rows;
    std::vector<std::string> m_order;
};
