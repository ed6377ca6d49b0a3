/*
 * Loads scene elements such as zones, objects and walls from an OpenCV storage file into a list.
 * read() opens the file, walks "contextList" and has readElement() turn each entry into a
 * ContextElement, whose geometry comes from readVertices(). Results gather in a local list and
 * join the stored one at the end, so successive reads add up. getContext() returns a copy, so
 * callers cannot change the stored elements through it.
 */
#include "vyrDataContext.h"

#include "vyrLog.h"
#include "vyrStorageNodes.h"

#include <QFile>

#include <opencv2/core.hpp>

#include <iostream>

using namespace vyrStorageNodes;

namespace {

std::list<cv::Point3d> readVertices(const cv::FileNode& points)
{
    std::list<cv::Point3d> vertices;
    // A missing node or one that is no sequence gives no vertices instead of an error, so the
    // element is still built, without geometry.
    if (points.empty() || !points.isSeq())
        return vertices;
    for (cv::FileNodeIterator it = points.begin(); it != points.end(); ++it) {
        const cv::FileNode vertex = *it;
        vertices.emplace_back(toReal(child(vertex, "x")), toReal(child(vertex, "y")),
                              toReal(child(vertex, "z")));
    }
    return vertices;
}

ContextElement readElement(const cv::FileNode& entry)
{
    ContextElement element;
    element.semantic = toText(child(entry, "semantic"));
    element.shape = toText(child(entry, "shape"));
    element.height = toReal(child(entry, "height"));
    element.name = toText(child(entry, "name"));

    const bool polygon = element.shape == "polygon";
    const bool circle = element.shape == "circle";
    const bool cube = element.shape == "cube";
    const bool zone = element.semantic == "zone";
    const bool object = element.semantic == "object";
    const bool wall = element.semantic == "wall";

    // The comparisons are exact, and a pair not handled below, such as a wall with a circle, still
    // yields an element with its four common fields but no geometry read.
    if ((zone || object || wall) && polygon) {
        element.points = readVertices(child(entry, "points"));
        element.isClosed = toInt(child(entry, "isClosed"));
    } else if ((zone || object) && circle) {
        const std::list<cv::Point3d> vertices = readVertices(child(entry, "points"));
        // The last vertex is the centre: points (0, 0, 0) and (2, 1, 0) give (2, 1, 0). Calling
        // back() on an empty list is undefined, so without vertices the centre keeps its initial
        // value.
        if (!vertices.empty())
            element.center = vertices.back();
        element.radius = toReal(child(entry, "radius"));
    } else if (object && cube) {
        element.cubePoints = readVertices(child(entry, "points"));
        element.cubeIsClosed = toInt(child(entry, "isClosed"));
    }
    return element;
}

} // namespace

vyrDataContext::vyrDataContext() : vyrAbstractData(new vyrDataContextPrivate, nullptr) {}

vyrDataContext::vyrDataContext(const vyrDataContext& other)
    : vyrAbstractData(new vyrDataContextPrivate(*other.d()), other.parent())
{
}

vyrDataContext::~vyrDataContext() = default;

vyrDataContext& vyrDataContext::operator=(const vyrDataContext& other)
{
    copy(other);
    return *this;
}

vyrDataContext* vyrDataContext::clone() const
{
    return new vyrDataContext(*this);
}

void vyrDataContext::copy(const mroAbstractObject& other)
{
    mroAbstractData::copy(other);
    const vyrDataContext* source = qobject_cast<const vyrDataContext*>(&other);
    if (source && other.identifier() == identifier()) {
        if (source != this) {
            // Replaces the stored list, unlike read(), which appends to it.
            d()->context = source->getContext();
            d()->referentialName = source->getReferentialName();
        }
    } else {
        VYR_SLICING_WARNING();
    }
}

QString vyrDataContext::identifier() const
{
    return QStringLiteral("vyrDataContext");
}

bool vyrDataContext::read(const QString& fileName)
{
    // The elements are collected first and appended only once the whole file
    // has been read, so a file that fails half-way adds nothing.
    std::list<ContextElement> elements;
    try {
        cv::FileStorage storage;
        const OpenResult opened = vyrStorageNodes::open(storage, fileName);
        if (opened == OpenResult::CannotOpen) {
            std::cout << "Error Opening the file." << std::endl;
            return false;
        }
        if (opened == OpenResult::Malformed) {
            std::cout << "Error Parsing the file." << std::endl;
            return false;
        }
        const cv::FileNode list = child(storage.root(), "contextList");
        // A file without "contextList" is no failure: nothing is added and read() returns true.
        if (!list.empty() && list.isSeq()) {
            for (cv::FileNodeIterator it = list.begin(); it != list.end(); ++it)
                elements.push_back(readElement(*it));
        }
    } catch (const std::exception&) {
        std::cout << "Error Parsing the file." << std::endl;
        return false;
    }
    // Moves the list nodes without copying elements. Reading a file of 3 elements and then one of
    // 2 leaves 5, and reading the same file twice stores its elements twice.
    d()->context.splice(d()->context.end(), elements);
    return true;
}

std::list<ContextElement> vyrDataContext::getContext() const
{
    return d()->context;
}

std::string vyrDataContext::getReferentialName() const
{
    return d()->referentialName;
}
