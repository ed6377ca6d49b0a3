#pragma once

namespace mebo
{

// The camera that took a picture.
struct CamStamp
{
    int camera;
    int channel;
    int frame;
};

// When a picture was taken.
struct TimeStamp
{
    int year;
    int month;
    int day;
    int hour;
    int minute;
    int second;
    int millisecond;
};

struct JpegHeader
{
    CamStamp cam_stamp;
    TimeStamp time_stamp;
};

// Every byte 0.
void init_CamStamp_st(CamStamp* stamp);
// Every bit 1: each field reads -1.
void init_TimeStamp_st(TimeStamp* stamp);
void init_JpegHeader_st(JpegHeader* header);

} // namespace mebo
