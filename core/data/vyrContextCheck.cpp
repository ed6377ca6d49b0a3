#include "vyrContextCheck.h"

#include "vyrStorageNodes.h"

#include <opencv2/core.hpp>

#include <cmath>
#include <exception>
#include <sstream>

namespace {

// The readers give a node that is no number (text where a number belongs,
// such as "nan" or "inf" written out) as 1e300: as blinding as a value that
// is not finite.
bool usable(double value)
{
    return std::isfinite(value) && std::fabs(value) < 1e300;
}

std::string valueText(double value)
{
    if (std::isnan(value))
        return "nan"; // its sign says nothing
    if (std::isfinite(value) && !usable(value))
        return "not a number";
    std::ostringstream out;
    out << value;
    return out.str();
}

// "zone \"bed\"", or "zone number 3" for an element without a name.
std::string elementName(const ContextElement& element, std::size_t number)
{
    const std::string kind = element.semantic.empty() ? std::string("element") : element.semantic;
    if (element.name.empty())
        return kind + " number " + std::to_string(number);
    return kind + " \"" + element.name + "\"";
}

// The first vertex coordinate that is not finite or no number, described;
// empty when every one is usable.
std::string nonFiniteVertex(const std::list<cv::Point3d>& points)
{
    std::size_t number = 1;
    for (const cv::Point3d& p : points) {
        const double coordinates[3] = {p.x, p.y, p.z};
        for (int axis = 0; axis < 3; ++axis)
            if (!usable(coordinates[axis]))
                return "vertex " + std::to_string(number) + " has " + "xyz"[axis] + " = " +
                       valueText(coordinates[axis]);
        ++number;
    }
    return std::string();
}

std::string refusalOf(const ContextElement& element, std::size_t number)
{
    const std::string name = elementName(element, number);
    const struct
    {
        const char* what;
        double value;
    } numbers[] = {{"height", element.height},
                   {"radius", element.radius},
                   {"centre x", element.center.x},
                   {"centre y", element.center.y},
                   {"centre z", element.center.z}};
    for (const auto& n : numbers)
        if (!usable(n.value))
            return name + ": " + n.what + " = " + valueText(n.value);
    for (const std::list<cv::Point3d>* points : {&element.points, &element.cubePoints}) {
        const std::string vertex = nonFiniteVertex(*points);
        if (!vertex.empty())
            return name + ": " + vertex;
    }
    if (element.semantic == "zone" && element.shape == "polygon" && element.points.size() < 3)
        return name + ": " + std::to_string(element.points.size()) +
               " vertices, a zone needs at least 3 to enclose any floor";
    return std::string();
}

// The first entry of a real matrix that is not finite, as
// "name (row, col) = value"; empty when there is none (integer matrices
// have none).
std::string nonFiniteEntry(const cv::Mat& matrix, const char* name)
{
    if (matrix.empty() || matrix.dims != 2 || (matrix.depth() != CV_32F && matrix.depth() != CV_64F))
        return std::string();
    cv::Mat values;
    matrix.reshape(1).convertTo(values, CV_64F);
    for (int row = 0; row < values.rows; ++row)
        for (int col = 0; col < values.cols; ++col) {
            const double value = values.at<double>(row, col);
            if (!std::isfinite(value))
                return std::string(name) + " (" + std::to_string(row) + ", " + std::to_string(col) +
                       ") = " + valueText(value);
        }
    return std::string();
}

} // namespace

namespace vyrContextCheck
{

std::string elementRefusal(const std::list<ContextElement>& elements)
{
    std::size_t number = 1;
    for (const ContextElement& element : elements) {
        const std::string refusal = refusalOf(element, number++);
        if (!refusal.empty())
            return refusal;
    }
    return std::string();
}

std::string calibrationRefusal(const QString& fileName)
{
    try {
        cv::FileStorage storage;
        if (vyrStorageNodes::open(storage, fileName) != vyrStorageNodes::OpenResult::Opened)
            return std::string();
        for (const char* key : {"intrinsicMatrix", "extrinsicMatrix", "distortion"}) {
            cv::Mat matrix;
            if (vyrStorageNodes::toMatrix(vyrStorageNodes::child(storage.root(), key), matrix) !=
                vyrStorageNodes::MatrixRead::Valid)
                continue;
            const std::string entry = nonFiniteEntry(matrix, key);
            if (!entry.empty())
                return entry;
        }
    } catch (const std::exception&) {
        // A file OpenCV's parser rejects: the calibration reader says so.
    }
    return std::string();
}

} // namespace vyrContextCheck
