#ifndef CSINTERVAL_H
#define CSINTERVAL_H

#include "CSTimeStamp.h"

#include <ostream>

// Time interval between two shared time stamps, type keyword "INTERVAL".
// Intervals compare by the identity of their stamps, not by their times.
class CSInterval : public CSBasicType
{
public:
    CSInterval();
    CSInterval(CSSharedPtr<CSTimeStamp> start, CSSharedPtr<CSTimeStamp> end);
    CSInterval(CSInterval const& other);
    explicit CSInterval(CSBasicType const& other);
    CSInterval& operator=(CSInterval const& other) = default;

    bool operator==(CSInterval const& other) const;
    bool operator!=(CSInterval const& other) const;

    // Seconds from the start to the end stamp.
    double duration() const;

    CSSharedPtr<CSTimeStamp> m_start;
    CSSharedPtr<CSTimeStamp> m_end;
};

std::ostream& operator<<(std::ostream& os, CSInterval const& value);

#endif
