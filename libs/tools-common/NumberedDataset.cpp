/*
 * Reads text depth images, turns frame numbers into times of day and looks for typed input. The
 * functions share no state and can be called in any order.
 */
#include "tools-common/NumberedDataset.h"

#include <opencv2/imgproc.hpp>

#include <poll.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <fstream>

bool get_DepthImg(const std::string& path, cv::Mat& out, int rows, int columns)
{
    std::ifstream in(path);
    if (!in.is_open() || rows <= 0 || columns <= 0) {
        out.release();
        return false;
    }
    cv::Mat depth(rows, columns, CV_16UC1);
    for (int r = 0; r < rows; ++r) {
        uint16_t* row = depth.ptr<uint16_t>(r);
        for (int c = 0; c < columns; ++c) {
            // Wider than 16 bits, so that a number such as 65543 is read whole and then masked to
            // 7; read as uint16_t it would fail.
            long long value = 0;
            if (!(in >> value)) {
                out.release();
                return false;
            }
            const uint16_t v = uint16_t(value & 0xffff);
            row[c] = v > 4096 ? 8192 : v;
        }
    }
    // Capping comes before the resize, so pixels beside a capped one are blended with 8192.
    cv::resize(depth, out, cv::Size(columns * 2, rows * 2), 0, 0, cv::INTER_LINEAR);
    return true;
}

bool get_timestamp(int index, QDateTime& dateTime)
{
    // Done before the check, so the date is null even on failure, while the time then stays as it
    // was.
    dateTime.setDate(QDate());
    // Widened before multiplying, so a large index cannot overflow int. Index 360 gives 22320 ms,
    // which is 22 s and 320 ms.
    const long long t = static_cast<long long>(index) * 62;
    const long long hour = t / 3600000;
    const long long minute = (t % 3600000) / 60000;
    const long long second = (t % 60000) / 1000;
    const long long millisecond = t % 1000;
    if (hour < 0 || minute < 0 || second < 0 || millisecond < 0) {
        std::printf("Wrong in converting timestamp\n");
        return false;
    }
    std::printf("%lld:%lld:%lld:%lld\n", hour, minute, second, millisecond);
    // Only the stored hour wraps at 24. Index 1451613 prints 25:0:0:6 but stores 01:00:00.006.
    dateTime.setTime(QTime(int(hour % 24), int(minute), int(second), int(millisecond)));
    return true;
}

bool kbhit()
{
    // Only a user at a terminal types ahead; a closed or redirected input
    // would read as always ready.
    if (!isatty(0))
        return false;
    pollfd input{0, POLLIN, 0};
    // A timeout of 0 makes poll return at once. The POLLIN test is needed because poll also
    // reports errors and hang-ups; the waiting character is left unread.
    return poll(&input, 1, 0) > 0 && (input.revents & POLLIN);
}
