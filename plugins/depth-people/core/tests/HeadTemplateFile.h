#pragma once

#include "HeadFeaturePos.h"

#include <fstream>
#include <string>
#include <utility>

// 28 head template offsets in millimetres: 10 inner, 8 outer, 10 shoulder.
inline HeadFeaturePos fixtureTemplate()
{
    HeadFeaturePos t;
    for (int i = 0; i < 10; ++i)
        t.inner.emplace_back(-40 + 8 * i, 0);
    for (int i = 0; i < 8; ++i)
        t.outer.emplace_back(-120 + 30 * i, -60);
    for (int i = 0; i < 10; ++i)
        t.shoulder.emplace_back(-100 + 20 * i, 120);
    return t;
}

// Writes a head template file: the inner, outer and shoulder lists, each
// "label size: n" and n times "col: x line: y".
inline void writeHeadTemplate(const std::string& path, const HeadFeaturePos& t)
{
    std::ofstream out(path);
    const std::pair<const char*, const std::list<Pos>*> lists[] = {
        {"inner:", &t.inner}, {"outer:", &t.outer}, {"shoulder:", &t.shoulder}};
    for (const auto& l : lists) {
        out << l.first << " size: " << l.second->size() << "\n";
        for (const Pos& p : *l.second)
            out << "col: " << p.x << " line: " << p.y << "\n";
    }
}
