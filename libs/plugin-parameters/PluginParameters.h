#pragma once

// Numeric parameter files of our own process plug-ins: one "name value" pair
// per line; blank lines and lines starting with "#" are skipped. Each name is
// declared with its setting and its range. A value that is not a number or
// lies outside its range, an unknown name and a line without value are
// refused with a line naming the key, and the setting keeps its value; a file
// that cannot be opened keeps every default. Nothing here ends a program.

#include <cmath>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace vyr {

class PluginParameters
{
public:
    explicit PluginParameters(std::string owner) : m_owner(std::move(owner)) {}

    void add(const char* name, double& setting, double minimum, double maximum)
    {
        m_entries.push_back(Entry{name, &setting, nullptr, minimum, maximum});
    }
    void add(const char* name, int& setting, int minimum, int maximum)
    {
        m_entries.push_back(Entry{name, nullptr, &setting, double(minimum), double(maximum)});
    }

    // Reads the file; false when it cannot be opened or a line was refused.
    bool read(const std::string& path) const
    {
        std::ifstream in(path);
        if (!in.is_open()) {
            std::cout << m_owner << ": cannot open the parameter file '" << path << "', defaults kept" << std::endl;
            return false;
        }
        bool clean = true;
        std::string line;
        while (std::getline(in, line)) {
            std::istringstream words(line);
            std::string name, value, rest;
            if (!(words >> name) || name[0] == '#')
                continue;
            const Entry* entry = find(name);
            if (!entry) {
                std::cout << m_owner << ": unknown parameter '" << name << "' refused" << std::endl;
                clean = false;
                continue;
            }
            double number = 0.0;
            if (!(words >> value) || (words >> rest) || !parse(value, number)) {
                std::cout << m_owner << ": parameter " << name << ": '" << value << "' is not a number, "
                          << current(*entry) << " kept" << std::endl;
                clean = false;
                continue;
            }
            if (number < entry->minimum || number > entry->maximum ||
                (entry->integer && number != std::floor(number))) {
                std::cout << m_owner << ": parameter " << name << ": " << value << " OUT OF RANGE " << entry->minimum
                          << ":" << entry->maximum << ", " << current(*entry) << " kept" << std::endl;
                clean = false;
                continue;
            }
            if (entry->real)
                *entry->real = number;
            else
                *entry->integer = int(number);
        }
        return clean;
    }

private:
    struct Entry
    {
        std::string name;
        double* real;
        int* integer;
        double minimum, maximum;
    };

    const Entry* find(const std::string& name) const
    {
        for (const Entry& e : m_entries)
            if (e.name == name)
                return &e;
        return nullptr;
    }
    static double current(const Entry& e) { return e.real ? *e.real : double(*e.integer); }
    static bool parse(const std::string& text, double& number)
    {
        std::istringstream in(text);
        char extra = 0;
        return bool(in >> number) && !(in >> extra) && std::isfinite(number);
    }

    std::string m_owner;
    std::vector<Entry> m_entries;
};

} // namespace vyr
