#pragma once

namespace mebo
{

class MV_RLEsegm;

// What a segmenter tells its observers.
struct CSegmentMessage
{
    MV_RLEsegm* sender = nullptr;
    int type = 0;
    int param1 = 0;
    int param2 = 0;
};

} // namespace mebo
