#pragma once

#include "HeadFeaturePos.h"

#include <fstream>
#include <string>
#include <utility>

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
