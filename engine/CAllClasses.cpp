#include "CAllClasses.h"

#include <fstream>
#include <iostream>

CAllClasses::CAllClasses() = default;

CAllClasses::~CAllClasses() = default;

bool CAllClasses::read(std::string path)
{
    std::ifstream file(path.c_str());
    if (!file.is_open())
        return true;

    CClass work;
    std::string line;
    while (std::getline(file, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.find("class") == std::string::npos)
            continue;
        std::string block = line;
        bool closed = line.find('}') != std::string::npos;
        while (!closed && std::getline(file, line)) {
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            block += line;
            closed = line.find('}') != std::string::npos;
        }
        if (!closed) {
            std::cerr << "Error reading file: " << path
                      << ". The end of the file comes before the end of the class block: " << block
                      << std::endl;
            return false;
        }
        work.read(block);
        m_classes.push_back(work);
        work.clear();
    }
    return true;
}
