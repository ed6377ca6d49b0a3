#pragma once

#include "mroLogger.h"

namespace vyrTest
{

// Sets the logger's level while it lives; the previous level comes back
// afterwards.
class LevelGuard
{
public:
    explicit LevelGuard(int level) : m_previous(mroLogger::instance()->level())
    {
        mroLogger::instance()->setLevel(level);
    }
    ~LevelGuard() { mroLogger::instance()->setLevel(m_previous); }
    LevelGuard(const LevelGuard&) = delete;
    LevelGuard& operator=(const LevelGuard&) = delete;

private:
    int m_previous;
};

} // namespace vyrTest
