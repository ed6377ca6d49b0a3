#pragma once

// The figures of a background model and of OpenCV's MOG2 on the same frames,
// gathered while a benchmark program runs and printed at its end as one
// table per scene beside the goals: time per frame on one thread and with
// several threads, worst frame over the median, resident memory.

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
    // most worst frame over median (0: none set).
    void print(const char* title, const char* threadsLabel, double ratioGoal, double worstGoal) const
    {
        if (m_order.empty())
            return;
        std::printf("\n%s\n", title);
        std::printf("%-22s %14s %14s %10s   %14s %14s %10s   %12s %12s\n", "scene", "model 1 thr", "MOG2 1 thr",
                    "x MOG2", threadsLabel, "MOG2 OpenCV", "x MOG2", "worst/median", "MB model");
        for (const std::string& scene : m_order) {
            const std::array<Figures, 4>& f = m_rows.at(scene);
            std::printf("%-22s %11.2f ms %11.2f ms %10s   %11.2f ms %11.2f ms %10s   %12.2f %12.1f\n", scene.c_str(),
                        f[OursOneThread].msPerFrame, f[Mog2OneThread].msPerFrame,
                        ratio(f[OursOneThread], f[Mog2OneThread], ratioGoal).c_str(), f[OursThreads].msPerFrame,
                        f[Mog2Threads].msPerFrame, ratio(f[OursThreads], f[Mog2Threads], ratioGoal).c_str(),
                        f[OursOneThread].worstOverMedian, f[OursOneThread].megabytes);
            std::printf("%-22s %14s %14s %10s   %14s %14s %10s   %12.2f %12.1f\n", "  (MOG2)", "", "", "", "", "", "",
                        f[Mog2OneThread].worstOverMedian, f[Mog2OneThread].megabytes);
        }
        std::printf("goals: at most %.1f x MOG2's time per frame", ratioGoal);
        if (worstGoal > 0)
            std::printf("; no frame over %.0f x the median", worstGoal);
        std::printf(" (* marks a figure that misses its goal)\n");
        if (worstGoal > 0)
            for (const std::string& scene : m_order)
                if (m_rows.at(scene)[OursOneThread].worstOverMedian > worstGoal)
                    std::printf("* %s: worst frame %.2f x the median\n", scene.c_str(),
                                m_rows.at(scene)[OursOneThread].worstOverMedian);
    }

private:
    static std::string ratio(const Figures& ours, const Figures& mog2, double goal)
    {
        if (!ours.measured || !mog2.measured || mog2.msPerFrame <= 0)
            return "-";
        const double r = ours.msPerFrame / mog2.msPerFrame;
        char text[32];
        std::snprintf(text, sizeof text, "%s%.2f", r > goal ? "*" : "", r);
        return text;
    }

    std::map<std::string, std::array<Figures, 4>> m_rows;
    std::vector<std::string> m_order;
};
