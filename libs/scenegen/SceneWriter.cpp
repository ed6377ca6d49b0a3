/*
 * Stores rendered frames and their ground truth as files for other programs to read. Depth goes
 * into a raw float file, colour and person ids go into PNG images, camera parameters and scene
 * geometry into OpenCV storage files, and the truth into JSON and CSV. The two frame folder
 * layouts share the same helpers for folder names, calibration and depth. No state is kept between
 * calls, so the order of calls is free. Methods that write return false at the first failure they
 * detect, and files written before that point stay on disk.
 */
#include "SceneWriter.h"

#include "SceneRenderer.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextStream>

#include <opencv2/core/persistence.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>

namespace {

constexpr double kPi = 3.14159265358979323846;

// Keeps the order x, y, z and the unit of the input, so the caller decides between metres and
// millimetres.
QJsonArray arr(const Vec3& v) { return QJsonArray{v.x, v.y, v.z}; }

// toCamera() gives metres, while the context file holds camera points in millimetres, hence the
// factor.
Vec3 cameraMm(const SceneRenderer& r, const Vec3& room) { return r.toCamera(room) * 1000.0; }

// A CSV file: the header line, then the rows that write() gives, numbers
// with four decimals.
bool writeCsv(const QString& path, const char* header, const std::function<void(QTextStream&)>& write)
{
    // Text mode lets Qt write the platform's line ending for each newline, so rows must end in a
    // plain newline character.
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
        return false;
    QTextStream out(&file);
    out.setRealNumberNotation(QTextStream::FixedNotation);
    // Affects floating-point values only: 1.5 is written as 1.5000, an integer 7 stays 7. For room
    // coordinates in metres the last decimal is a tenth of a millimetre.
    out.setRealNumberPrecision(4);
    out << header;
    write(out);
    // Rows may still sit in the stream's buffer here. Without the flush, a write that fails late,
    // for example on a full disk, would not show in the error test below.
    out.flush();
    return file.error() == QFileDevice::NoError;
}

// The number is padded with zeros to eight digits, so frame 42 gives view00000042 and folders sort
// by name in frame order.
QString frameFolder(const QString& root, int frame)
{
    return root + "/view" + QString("%1").arg(frame, 8, 10, QChar('0'));
}

} // namespace

// Example: for 1004 the float nearest to 1.004, times 1000, gives about 1003.99994, which
// truncates to 1003. One step to the next float gives 1004 again. 2000 needs no step, and 0 stays
// 0.0, so a pixel without measurement keeps its mark.
float SceneWriter::metresFromMillimetres(int mm)
{
    float f = float(mm) / 1000.0f;
    // The readers truncate metres x 1000 in single precision: step up until
    // that gives back the millimetres.
    while (mm > 0 && int(f * 1000.0f) < mm)
        f = std::nextafter(f, 1e9f);
    return f;
}

// Layout: row count and column count as 32-bit integers, then one 32-bit float per pixel in
// metres, row by row, in the byte order of the machine. The image must be CV_16UC1, since the rows
// are read as 16-bit values without a check.
bool SceneWriter::writeDepthRaw(const QString& path, const cv::Mat& depthMm)
{
    QFile file(path);
    // No text mode here: newline translation would alter bytes of the binary data.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const std::int32_t rows = depthMm.rows, cols = depthMm.cols;
    QByteArray data;
    // Eight header bytes plus four per pixel: 640 x 480 gives 8 + 307200 * 4 = 1228808 bytes. The
    // loop below fills exactly this space, so the size and the loop must change together.
    data.resize(int(8 + size_t(rows) * size_t(cols) * 4));
    char* p = data.data();
    std::memcpy(p, &rows, 4);
    std::memcpy(p + 4, &cols, 4);
    float* out = reinterpret_cast<float*>(p + 8);
    for (int y = 0; y < rows; ++y) {
        // The row pointer is fetched anew for each row because a cv::Mat may have padding between
        // its rows.
        const std::uint16_t* row = depthMm.ptr<std::uint16_t>(y);
        for (int x = 0; x < cols; ++x)
            *out++ = metresFromMillimetres(row[x]);
    }
    // write() returns the number of bytes taken, or -1 on an error, so a short write also counts
    // as failure.
    return file.write(data) == data.size();
}

// Eight date digits, then a 24-hour time with milliseconds: 14:07:09.042 ends the text as
// 140709042. The fixed width makes names sort in time order, and there are no separators that a
// file name could not hold.
QString SceneWriter::stampText(const QDateTime& t)
{
    return t.toString("yyyyMMddhhmmsszzz");
}

// Writes the 3 x 3 pinhole matrix, focal lengths and centre in pixels. The folder must exist
// already, which is why both callers create it first.
bool SceneWriter::writeCalibration(const QString& folder, const SceneDescription::Camera& camera)
{
    cv::FileStorage fs((folder + "/calibration.yml").toLocal8Bit().toStdString(), cv::FileStorage::WRITE);
    if (!fs.isOpened())
        return false;
    const cv::Mat k = (cv::Mat_<double>(3, 3) << camera.fx, 0, camera.cx, 0, camera.fy, camera.cy, 0, 0, 1);
    fs << "depth_intrinsics" << k;
    fs.release();
    return true;
}

// Puts the frame into a raw subfolder of its view folder. A null camera means that no calibration
// is written. As the colour file's name holds the stamp, writing the same frame again with another
// stamp adds a second colour image, while depth.raw is replaced.
bool SceneWriter::writeFrameFolder(const QString& root, int frame, const QDateTime& stamp, const cv::Mat& depthMm,
                                   const cv::Mat& colourBgr, const SceneDescription::Camera* camera)
{
    const QString raw = frameFolder(root, frame) + "/raw";
    // The order matters: mkpath() also succeeds for an existing folder, and the calibration is
    // tried only once the folder is there.
    if (!QDir().mkpath(raw) || (camera && !writeCalibration(raw, *camera)))
        return false;
    if (!writeDepthRaw(raw + "/depth.raw", depthMm))
        return false;
    const QString colour = raw + "/color" + stampText(stamp) + ".png";
    return cv::imwrite(colour.toLocal8Bit().toStdString(), colourBgr);
}

// Both images go straight into root, told apart by prefix and frame number. PNG is lossless, so
// the ids come back exactly as given. If the label image fails, the silhouette is not attempted.
bool SceneWriter::writeLabels(const QString& root, int frame, const cv::Mat& measuredIds, const cv::Mat& seenIds)
{
    if (!QDir().mkpath(root))
        return false;
    const QString number = QString("%1").arg(frame, 8, 10, QChar('0'));
    return cv::imwrite((root + "/label" + number + ".png").toLocal8Bit().toStdString(), measuredIds)
           && cv::imwrite((root + "/silhouette" + number + ".png").toLocal8Bit().toStdString(), seenIds);
}

// Differs from writeFrameFolder() in that the files lie directly in the view folder, the colour
// image has a fixed name without a stamp, and it has four channels.
bool SceneWriter::writeRecorderFolder(const QString& root, int frame, const cv::Mat& depthMm, const cv::Mat& colourBgr,
                                      const SceneDescription::Camera* camera)
{
    const QString folder = frameFolder(root, frame);
    if (!QDir().mkpath(folder) || (camera && !writeCalibration(folder, *camera)))
        return false;
    cv::Mat rgba;
    cv::cvtColor(colourBgr, rgba, cv::COLOR_BGR2BGRA); // written by OpenCV as an RGBA PNG, alpha 255
    if (!cv::imwrite((folder + "/colour.png").toLocal8Bit().toStdString(), rgba))
        return false;
    return writeDepthRaw(folder + "/depth.raw", depthMm);
}

// Describes the camera, the floor zones and the furniture, with points in camera millimetres. Maps
// and lists are opened and closed by bracket strings in the stream, so each opening needs its
// closing one in the same nesting.
bool SceneWriter::writeContext(const QString& path, const SceneDescription& scene, const SceneRenderer& camera)
{
    cv::FileStorage fs(path.toLocal8Bit().toStdString(), cv::FileStorage::WRITE);
    if (!fs.isOpened())
        return false;
    const SceneDescription::Camera& c = camera.camera();
    fs << "frameCount" << 1;
    fs << "cameraName" << c.name.toStdString();
    fs << "referentialName" << "Original";
    fs << "cameraResolution" << "{" << "width" << c.width << "height" << c.height << "}";
    // The renderer is a pure pinhole camera, so the distortion is zero. zeros() yields a matrix
    // expression, and the conversion makes it a matrix that can be stored.
    fs << "distortion" << cv::Mat(cv::Mat::zeros(1, 4, CV_64F));
    // The usual 3 x 3 intrinsics sit in the upper left corner of a 4 x 4 matrix, and the last
    // diagonal 1 keeps it homogeneous.
    cv::Mat k = cv::Mat::zeros(4, 4, CV_64F);
    k.at<double>(0, 0) = c.fx;
    k.at<double>(0, 2) = c.cx;
    k.at<double>(1, 1) = c.fy;
    k.at<double>(1, 2) = c.cy;
    k.at<double>(2, 2) = 1;
    k.at<double>(3, 3) = 1;
    fs << "intrinsicMatrix" << k;
    // Identity, in keeping with the points below, which are already in the camera's frame.
    fs << "extrinsicMatrix" << cv::Mat(cv::Mat::eye(4, 4, CV_64F));
    fs << "contextList" << "[";
    for (const SceneDescription::Zone& z : scene.zones) {
        fs << "{:" << "semantic" << "zone" << "name" << z.name.toStdString() << "height" << 0 << "shape"
           << "polygon" << "isClosed" << 1 << "points" << "[:";
        for (const Vec3& p : z.points) {
            // The zone's own z is ignored: the outline is laid on the floor, z = 0, before the
            // change to camera coordinates.
            const Vec3 m = cameraMm(camera, Vec3(p.x, p.y, 0));
            fs << "{:" << "x" << m.x << "y" << m.y << "z" << m.z << "}";
        }
        fs << "]" << "}";
    }
    for (const SceneDescription::Furniture& f : scene.furniture) {
        // The box around the piece: four floor corners, then four top corners.
        const double yaw = f.yaw * kPi / 180.0;
        // Unit vectors along the piece's own width and depth, turned about the vertical. With yaw
        // 90, u is (0, 1, 0) and v is (-1, 0, 0), so size.x then extends along room y.
        const Vec3 u(std::cos(yaw), std::sin(yaw), 0), v(-std::sin(yaw), std::cos(yaw), 0);
        const bool round = f.type == "cylinder" || f.type == "floorlamp";
        // Half extents, since the corners are counted from the centre. Round pieces use their
        // radius, which gives the square around the circle.
        const double hx = round ? f.radius : f.size.x / 2, hy = round ? f.radius : f.size.y / 2;
        fs << "{:" << "semantic" << "object" << "name" << f.name.toStdString() << "height" << f.size.z * 1000.0
           << "shape" << "cube" << "isClosed" << 1 << "points" << "[:";
        // Corners run around the base in the same order at both heights, so corner i + 4 lies
        // above corner i. With centre (2, 1), size 1 x 0.6 x 0.75 and yaw 0, the first is (1.5,
        // 0.7, 0) and the fifth (1.5, 0.7, 0.75). The centre's z is not used: the box stands on
        // the floor.
        for (double z : {0.0, f.size.z})
            for (const auto& s : {std::pair<double, double>{-1, -1}, {1, -1}, {1, 1}, {-1, 1}}) {
                const Vec3 room = Vec3(f.centre.x, f.centre.y, z) + u * (s.first * hx) + v * (s.second * hy);
                const Vec3 m = cameraMm(camera, room);
                fs << "{:" << "x" << m.x << "y" << m.y << "z" << m.z << "}";
            }
        fs << "]" << "}";
    }
    fs << "]";
    fs.release();
    return true;
}

// Builds the whole document in memory and opens the file only at the end, so an existing file is
// left alone until the data is complete. The values in frames and walks are passed on as they are,
// so they must already have the units listed under "units".
bool SceneWriter::writeTruthJson(const QString& path, const SceneDescription& scene, const SceneRenderer& camera,
                                 const std::vector<TruthFrame>& frames, const std::vector<TruthWalk>& walks)
{
    const SceneDescription::Camera& c = camera.camera();
    QJsonObject cam;
    cam["name"] = c.name;
    cam["width"] = c.width;
    cam["height"] = c.height;
    cam["fx"] = c.fx;
    cam["fy"] = c.fy;
    cam["cx"] = c.cx;
    cam["cy"] = c.cy;
    cam["position"] = arr(c.position);
    cam["yaw"] = c.yaw;
    cam["tilt"] = c.tilt;
    // Rows of the rotation from room to camera coordinates.
    const Vec3 o = camera.toCamera(c.position);
    // Each entry is one room axis expressed in camera coordinates. A room offset (a, b, c)
    // therefore becomes a times the first entry plus b times the second plus c times the third.
    cam["roomToCameraRows"] = QJsonArray{arr(camera.toCamera(c.position + Vec3(1, 0, 0)) - o),
                                         arr(camera.toCamera(c.position + Vec3(0, 1, 0)) - o),
                                         arr(camera.toCamera(c.position + Vec3(0, 0, 1)) - o)};
    const std::array<double, 4> floor = camera.floorPlaneCameraMm();
    cam["floorPlaneCamera"] = QJsonArray{floor[0], floor[1], floor[2], floor[3]};

    QJsonArray frameArray;
    // Collected across all frames, so a reader finds the heel strikes without searching the frame
    // list.
    QJsonArray strikes;
    for (const TruthFrame& f : frames) {
        QJsonArray persons;
        for (const PersonTruth& p : f.persons) {
            QJsonObject o;
            o["id"] = p.id;
            o["posture"] = p.posture;
            o["action"] = p.action;
            o["headRoom"] = arr(p.headRoom);
            o["headCamera"] = arr(p.headCamera);
            o["headImage"] = QJsonArray{p.headU, p.headV};
            o["headInImage"] = p.headInImage;
            o["imageBox"] = QJsonArray{p.boxX, p.boxY, p.boxW, p.boxH};
            o["visiblePixels"] = p.visiblePixels;
            o["box3dRoom"] = QJsonArray{arr(p.boxRoomMin), arr(p.boxRoomMax)};
            o["box3dCamera"] = QJsonArray{arr(p.boxCameraMin), arr(p.boxCameraMax)};
            o["positionRoom"] = arr(p.positionRoom);
            o["positionCamera"] = arr(p.positionCamera);
            o["information3D"] = QJsonObject{{"height", p.height3D},
                                             {"width", p.width3D},
                                             {"depth", p.depth3D},
                                             {"highestCamera", arr(p.highestCamera)},
                                             {"lowestCamera", arr(p.lowestCamera)},
                                             {"centroidCamera", arr(p.centroidCamera)}};
            o["feetRoom"] = QJsonObject{{"left", arr(p.footRoom[0])}, {"right", arr(p.footRoom[1])}};
            o["feetCamera"] = QJsonObject{{"left", arr(p.footCamera[0])}, {"right", arr(p.footCamera[1])}};
            o["heelStrike"] = p.heelStrike;
            o["unoccludedBox"] = QJsonArray{p.unoccludedX, p.unoccludedY, p.unoccludedW, p.unoccludedH};
            o["unoccludedPixels"] = p.unoccludedPixels;
            o["visibleFraction"] = p.visibleFraction;
            o["measuredPixels"] = p.measuredPixels;
            QJsonObject skeleton;
            for (int k = 0; k < PersonTruth::JointCount; ++k) {
                const PersonTruth::Joint& j = p.skeleton[size_t(k)];
                skeleton[PersonTruth::jointName(k)] = QJsonObject{{"room", arr(j.room)},
                                                                  {"camera", arr(j.camera)},
                                                                  {"image", QJsonArray{j.u, j.v}},
                                                                  {"inImage", j.inImage},
                                                                  {"visible", j.visible}};
            }
            // Inserting stores the object's present value, so the skeleton must be filled before
            // this line, and likewise each person and frame before it is appended.
            o["skeleton"] = skeleton;
            persons.append(o);
            // An empty text means no strike in this frame; otherwise it names the foot.
            if (!p.heelStrike.isEmpty())
                strikes.append(QJsonObject{{"frame", f.frame}, {"id", p.id}, {"foot", p.heelStrike}});
        }
        QJsonObject fo;
        fo["frame"] = f.frame;
        fo["time"] = f.time.toString("yyyy-MM-ddThh:mm:ss.zzz");
        fo["persons"] = persons;
        frameArray.append(fo);
    }
    QJsonObject root;
    root["scene"] = scene.name;
    root["fps"] = scene.fps;
    root["start"] = scene.start.toString("yyyy-MM-ddThh:mm:ss.zzz");
    // JSON numbers are doubles in Qt, so a seed is kept exactly up to 2 to the power 53.
    root["seed"] = double(scene.seed);
    root["camera"] = cam;
    root["units"] = QJsonObject{{"room", "metres, floor at z = 0, z up"},
                                {"camera", "millimetres, x right, y down, z forward"},
                                {"image", "pixels, x column, y row"}};
    root["heelStrikes"] = strikes;
    QJsonArray walkArray;
    for (const TruthWalk& w : walks)
        walkArray.append(QJsonObject{{"id", w.id},
                                     {"label", w.label},
                                     {"firstFrame", w.firstFrame},
                                     {"lastFrame", w.lastFrame},
                                     {"distance", w.distance},
                                     {"steps", w.steps},
                                     {"stepLength", w.stepLength},
                                     {"strideLength", 2 * w.stepLength},
                                     {"speed", w.speed},
                                     {"cadence", w.cadence}});
    root["walks"] = walkArray;
    root["frames"] = frameArray;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const QByteArray data = QJsonDocument(root).toJson(QJsonDocument::Indented);
    return file.write(data) == data.size();
}

// One row per person and frame; a frame without persons gives no row. Header and values are
// matched only by position, so a new column must be added at the same place in both. Texts are
// written without quotes and must not contain commas.
bool SceneWriter::writeTruthCsv(const QString& path, const std::vector<TruthFrame>& frames)
{
    const char* header =
        "frame,time,id,posture,action,head_x_mm,head_y_mm,head_z_mm,head_u,head_v,box_x,box_y,box_w,box_h,"
        "visible_pixels,box3d_x1_mm,box3d_y1_mm,box3d_z1_mm,box3d_x2_mm,box3d_y2_mm,box3d_z2_mm,"
        "left_foot_x_mm,left_foot_y_mm,left_foot_z_mm,right_foot_x_mm,right_foot_y_mm,right_foot_z_mm,"
        "heel_strike,head_room_x,head_room_y,head_room_z,left_foot_room_x,left_foot_room_y,right_foot_room_x,"
        "right_foot_room_y\n";
    return writeCsv(path, header, [&](QTextStream& out) {
        for (const TruthFrame& f : frames)
            for (const PersonTruth& p : f.persons) {
                // Index 0 of the feet is the left one, 1 the right one. Without a heel strike its
                // field stays empty, but the commas remain, so later columns do not shift.
                out << f.frame << ',' << f.time.toString("yyyy-MM-ddThh:mm:ss.zzz") << ',' << p.id << ','
                    << p.posture << ',' << p.action << ',' << p.headCamera.x << ',' << p.headCamera.y << ','
                    << p.headCamera.z << ',' << p.headU << ',' << p.headV << ',' << p.boxX << ',' << p.boxY << ','
                    << p.boxW << ',' << p.boxH << ',' << p.visiblePixels << ',' << p.boxCameraMin.x << ','
                    << p.boxCameraMin.y << ',' << p.boxCameraMin.z << ',' << p.boxCameraMax.x << ','
                    << p.boxCameraMax.y << ',' << p.boxCameraMax.z << ',' << p.footCamera[0].x << ','
                    << p.footCamera[0].y << ',' << p.footCamera[0].z << ',' << p.footCamera[1].x << ','
                    << p.footCamera[1].y << ',' << p.footCamera[1].z << ',' << p.heelStrike << ',' << p.headRoom.x
                    << ',' << p.headRoom.y << ',' << p.headRoom.z << ',' << p.footRoom[0].x << ','
                    << p.footRoom[0].y << ',' << p.footRoom[1].x << ',' << p.footRoom[1].y << '\n';
            }
    });
}

// One row per joint, so each person adds JointCount rows to a frame, whether or not the joints are
// visible. Room values are in metres, camera values in millimetres, and the two flags are written
// as 0 or 1.
bool SceneWriter::writeSkeletonCsv(const QString& path, const std::vector<TruthFrame>& frames)
{
    const char* header = "frame,id,joint,room_x,room_y,room_z,camera_x_mm,camera_y_mm,camera_z_mm,u,v,in_image,visible\n";
    return writeCsv(path, header, [&](QTextStream& out) {
        for (const TruthFrame& f : frames)
            for (const PersonTruth& p : f.persons)
                for (int k = 0; k < PersonTruth::JointCount; ++k) {
                    const PersonTruth::Joint& j = p.skeleton[size_t(k)];
                    out << f.frame << ',' << p.id << ',' << PersonTruth::jointName(k) << ',' << j.room.x << ','
                        << j.room.y << ',' << j.room.z << ',' << j.camera.x << ',' << j.camera.y << ','
                        << j.camera.z << ',' << j.u << ',' << j.v << ',' << int(j.inImage) << ',' << int(j.visible)
                        << '\n';
                }
    });
}
