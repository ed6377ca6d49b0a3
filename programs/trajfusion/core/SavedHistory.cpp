/*
 * Rebuilds a fusion history from two camera folders. For each camera, load reads the scene context
 * and then the tracked people, which are filed as actors under their own frame number along with a
 * time stamp. With both cameras read, it pairs their projected zone vertices to estimate the
 * homography from camera 0 to camera 1, and last fills the two tables that link frames to the
 * reference camera. The helpers stop at the first problem and describe it in error.
 */
#include "SavedHistory.h"

#include "Geometry.h"
#include "mobile-object-xml/MobileObjectXml.h"
#include "vyrDataActor.h"
#include "vyrDataLinkedPhysicalObject.h"

#include <QDomDocument>
#include <QFile>

#include <opencv2/calib3d.hpp>
#include <opencv2/imgproc.hpp>

#include <pugixml.hpp>

#include <cmath>
#include <sstream>

namespace {

// Here camera is the index 0 or 1, while the actors get the number 1 or 2. Entries are added to
// history and stamps without clearing them first.
bool readMobiles(const std::string& path, int camera, FusionHistory& history,
                 std::map<unsigned int, CSynchronizer>& stamps, QString& error)
{
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("cannot read %1").arg(file.fileName());
        return false;
    }
    QDomDocument document;
    QString parseError;
    if (!MobileObjectXml::parse(file.readAll(), document, &parseError)) {
        error = QStringLiteral("%1: %2").arg(file.fileName(), parseError);
        return false;
    }
    const MobileObjectXml::FrameIndex index(document);
    int node = 0;
    for (QDomElement frame = document.documentElement().firstChildElement("MobFrame");
         !frame.isNull(); frame = frame.nextSiblingElement("MobFrame")) {
        // A missing or unreadable frameID becomes 0. When a number occurs twice, the later frame
        // replaces the stamp and the actor list of the earlier one.
        const unsigned int number = frame.attribute("frameID").toUInt();
        CSynchronizer stamp;
        stamp.setFrameNumber(number);
        stamp.setDateTime(QDateTime(
            QDate(frame.attribute("timeYear").toInt(), frame.attribute("timeMonth").toInt(),
                  frame.attribute("timeDay").toInt()),
            QTime(frame.attribute("timeHour").toInt(), frame.attribute("timeMin").toInt(),
                  frame.attribute("timeSec").toInt(), frame.attribute("timeMs").toInt())));
        stamps[number] = stamp;
        SpTPOList actors;
        for (const MobileObjectXml::ReadMobile& mobile : index.read(number)) {
            QSharedPointer<vyrDataActor> actor(new vyrDataActor());
            actor->setIdent(static_cast<unsigned int>(mobile.id));
            actor->setType(mobile.type);
            actor->setCameraId(static_cast<unsigned int>(camera + 1));
            actor->setCurrentPosition(cv::Point3f(mobile.px, mobile.py, mobile.pz));
            actor->setBoundingBox2D(cv::Rect(mobile.x, mobile.y, mobile.width, mobile.height));
            actor->setReliability(1.0);
            // Every actor carries its frame's stamp, because Tracklet::getTPOList takes the own
            // frame number from the actor and not from the key of the history map.
            actor->setSync(stamp);
            QSharedPointer<vyrDataLinkedPhysicalObject> object(new vyrDataLinkedPhysicalObject());
            // Numbers run on over all frames of one file, starting at 1, so they are unique within
            // a camera but occur again in the other one.
            object->id = ++node;
            actor->addLinkedPhysicalObject(object);
            actors.push_back(actor);
        }
        // A frame without people is filed too, with an empty list.
        history.actorsByFrame[camera][number] = actors;
    }
    return true;
}

} // namespace

bool SavedHistory::readContext(const std::string& path, Context& context, QString& error)
{
    pugi::xml_document document;
    if (!document.load_file(path.c_str())) {
        error = QStringLiteral("cannot read the scene context %1").arg(QString::fromStdString(path));
        return false;
    }
    const pugi::xml_node root = document.child("opencv_storage");
    std::istringstream numbers(root.child("intrinsicMatrix").child_value("data"));
    context.calibration.clear();
    double value = 0.0;
    // The size is tested before the read, so a 17th value is left in the stream for the check
    // below. A missing data element reads as empty text and is refused there with a count of 0.
    while (context.calibration.size() < 16 && numbers >> value)
        context.calibration.push_back(value);
    std::string rest;
    // Refuses too few numbers as well as anything that follows the 16th, even if it is not a
    // number.
    if (context.calibration.size() != 16 || (numbers >> rest)) {
        error = QStringLiteral("%1: the intrinsic matrix needs exactly 16 numbers")
                    .arg(QString::fromStdString(path));
        return false;
    }
    context.zones.clear();
    for (const pugi::xml_node item : root.child("contextList").children("_")) {
        if (std::string(item.child_value("semantic")) != "zone")
            continue;
        std::vector<cv::Point3d> vertices;
        // A missing or unreadable coordinate becomes 0, since atof reports no error.
        for (const pugi::xml_node point : item.child("points").children("_"))
            vertices.emplace_back(std::atof(point.child_value("x")), std::atof(point.child_value("y")),
                                  std::atof(point.child_value("z")));
        context.zones.push_back(vertices);
    }
    return true;
}

// Flattens all zones into one list in file order. groundHomography pairs the lists of both cameras
// by position, so both context files must give the same zones and vertices in the same order.
std::vector<cv::Point2d> SavedHistory::projectedZoneVertices(const Context& context)
{
    std::vector<cv::Point2d> points;
    for (const auto& zone : context.zones)
        for (cv::Point3d vertex : zone)
            points.push_back(Geometry::point3Dto2D(vertex, context.calibration, false));
    return points;
}

bool SavedHistory::groundHomography(const std::vector<cv::Point2d>& source,
                                    const std::vector<cv::Point2d>& destination,
                                    cv::Mat& homography, QString& error)
{
    if (source.size() != destination.size() || source.size() < 4) {
        error = QStringLiteral("the ground homography needs the same 4 or more zone vertices in "
                               "both cameras (%1 and %2)")
                    .arg(source.size())
                    .arg(destination.size());
        return false;
    }
    // Vertices on one line leave the plane's mapping undetermined.
    const auto spread = [](const std::vector<cv::Point2d>& points) {
        std::vector<cv::Point2f> narrow(points.begin(), points.end());
        std::vector<cv::Point2f> hull;
        cv::convexHull(narrow, hull);
        return cv::contourArea(hull);
    };
    if (spread(source) < 1.0 || spread(destination) < 1.0) {
        error = QStringLiteral("the ground homography is degenerate: the zone vertices lie on "
                               "one line");
        return false;
    }
    // Method 0 is a least-squares fit over all pairs, so one badly placed vertex shifts the whole
    // result. The 3.0 is a threshold for the robust methods and has no effect here.
    const cv::Mat found = cv::findHomography(source, destination, 0, 3.0);
    // The finite test comes first because a NaN determinant would pass the comparison with 1e-12.
    if (found.empty() || !std::isfinite(cv::determinant(found)) ||
        std::abs(cv::determinant(found)) < 1e-12) {
        error = QStringLiteral("the ground homography is degenerate");
        return false;
    }
    // Written on success only; after a refusal the caller's matrix is unchanged.
    homography = found;
    return true;
}

// rootPath must end with a separator, as folder names are appended directly. After a failure,
// history may already hold the root, a calibration or the actors of one camera, so it should not
// be used.
bool SavedHistory::load(const std::string& rootPath, FusionHistory& history, QString& error)
{
    history.rootPath = rootPath;
    Context contexts[2];
    std::map<unsigned int, CSynchronizer> stamps[2];
    for (int c = 0; c < 2; ++c) {
        const std::string folder = rootPath + "initVideo" + std::to_string(c + 1) + "/";
        if (!readContext(folder + "vyr_context.xml", contexts[c], error) ||
            !readMobiles(folder + "mobiles.xml", c, history, stamps[c], error))
            return false;
        history.calibrationVectors[c] = contexts[c].calibration;
    }
    // The order of the arguments sets the direction: points of camera 0 are mapped into the image
    // of camera 1, as Tracklet::getTPOList expects.
    if (!groundHomography(projectedZoneVertices(contexts[0]), projectedZoneVertices(contexts[1]),
                          history.homography, error))
        return false;
    // Camera 1 is the time reference: a frame of camera 0 is filed when the
    // reference holds the same frame number.
    for (int c = 0; c < 2; ++c)
        for (const auto& entry : stamps[c]) {
            // With frames 5, 6, 8 in camera 0 and 5, 6, 7 in the reference, camera 0 gets entries
            // for 5 and 6, and the reference gets 5, 6 and 7, since it finds each of its own
            // frames.
            const auto reference = stamps[1].find(entry.first);
            if (reference == stamps[1].end())
                continue;
            // The first table gives the camera's own stamp, the second the reference camera's
            // stamp. Both use the same key because equal numbers count as simultaneous.
            history.syncByReferenceFrame[c][static_cast<int>(entry.first)] = entry.second;
            history.syncByOwnFrame[c][static_cast<int>(entry.first)] = reference->second;
        }
    return true;
}
