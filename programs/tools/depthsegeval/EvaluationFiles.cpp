/*
 * Writes the evaluation's results as plain text and pictures. A saved frame becomes two files that
 * share one numbered base name: the depth values as text and the colour image as PNG. Detected
 * boxes instead collect in a single text file, one block per frame. No state is kept between
 * calls, so the caller's index alone ties the outputs of a frame together.
 */
#include "EvaluationFiles.h"

#include <opencv2/imgcodecs.hpp>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>

void createName(int index, const std::string& folder, std::string& name)
{
    // The sign is set aside so that zeros pad only the digits: -7 gives "-00007", while 123456
    // keeps all six digits.
    std::string digits = std::to_string(index < 0 ? -index : index);
    if (digits.size() < 5)
        digits.insert(0, 5 - digits.size(), '0');
    name = folder + "/" + (index < 0 ? "-" : "") + digits;
}

void saveDepthImage(const std::string& path, const cv::Mat& depth, const QDateTime& time)
{
    std::cout << "\n depth file name: " << path;
    // Replaces an earlier file of the same name, unlike the box file, which grows.
    std::ofstream out(path, std::ios::trunc);
    out << "width: " << depth.cols << " height: " << depth.rows << "\n timestamp: "
        << static_cast<unsigned long long>(time.toMSecsSinceEpoch());
    for (int r = 0; r < depth.rows; ++r) {
        out << "\n";
        // Reads the pixels as 16-bit values without converting them, so depth must be a
        // single-channel 16-bit image.
        const uint16_t* row = depth.ptr<uint16_t>(r);
        for (int c = 0; c < depth.cols; ++c)
            out << row[c] << " ";
    }
}

void saveData(const QDateTime& time, const cv::Mat& depth, const cv::Mat& colour, int index, const std::string& folder)
{
    std::string base;
    createName(index, folder, base);
    saveDepthImage(base + ".dep", depth, time);
    cv::imwrite(base + "color.png", colour);
}

void saveRect(const cv::Rect& box, std::ostream& out)
{
    out << "\n" << box.x << " " << box.y << " " << box.width << " " << box.height;
}

void saveEvaluate(int index, const std::list<vyrDataPhysicalObject>& objects, const std::string& path)
{
    // Append mode lets successive frames share the file; a later run with the same path adds
    // behind the old blocks.
    std::ofstream out(path, std::ios::app);
    out << "\n frameId: " << index << "\nnumber_of_rect: " << objects.size();
    for (const vyrDataPhysicalObject& object : objects)
        saveRect(object.getBoundingBox2D(), out);
}
