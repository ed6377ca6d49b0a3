/*
 * Converts zones between image pixels and camera space, and stores them as scene-context XML
 * together with the camera matrix. Saving runs through one FileStorage member: saveContext opens
 * it, the two write methods append to it in a fixed order, and saveContext releases it. Loading
 * walks the XML by child position, so the order of the writer's entries is part of the format.
 * Both directions use FX, FY, CX and CY, which must be set from a calibration file or a loaded
 * context before pixels are converted.
 */
#include "XmlManager.h"

#include "vyrNestingDepth.h"
#include "vyrStorageText.h"

#include <QDomDocument>
#include <QFile>
#include <QMessageBox>

#include <opencv2/core.hpp>

#include <algorithm>
#include <cmath>
#include <iostream>

namespace {

// The n-th child element of parent, counted from 1; null when there is none.
QDomElement nthChild(const QDomNode& parent, int n)
{
    // Text and comment nodes are not counted. A null parent gives a null element, so calls can be
    // nested and checked once at the end. For n = 3 the loop steps forward twice.
    QDomElement e = parent.firstChildElement();
    for (int i = 1; i < n && !e.isNull(); ++i)
        e = e.nextSiblingElement();
    return e;
}

// The file storage quotes some strings; the quotes are not part of the value.
QString unquoted(QString text)
{
    // The length test keeps a lone quote character, which both starts and ends with a quote, from
    // being cut.
    if (text.size() >= 2 && text.startsWith('"') && text.endsWith('"'))
        text = text.mid(1, text.size() - 2);
    return text;
}

bool toNumber(const QString& text, double& value)
{
    bool ok = false;
    value = text.trimmed().toDouble(&ok);
    return ok && std::isfinite(value);
}

// FX, CX, FY and CY: numbers 0, 2, 5 and 6 of a 4-column matrix written row
// by row.
bool parametersFromMatrixText(const QString& text, double (&parameters)[4])
{
    // Line breaks and runs of blanks become single spaces, so the split does not depend on how the
    // matrix text was wrapped.
    const QStringList numbers = text.simplified().split(' ', Qt::SkipEmptyParts);
    // Seven numbers are enough, because the highest position read is 6.
    if (numbers.size() < 7)
        return false;
    // The output order is FX, FY, CX, CY, unlike the order in the text. "500 0 320 0 0 510 240 0"
    // gives 500, 510, 320, 240.
    const int positions[4] = {0, 5, 2, 6};
    for (int i = 0; i < 4; ++i) {
        if (!toNumber(numbers[positions[i]], parameters[i]))
            return false;
    }
    return true;
}

struct StoredVertex
{
    double x, y, z;
};

// Vertices stay in camera space here, because they can be projected only after the file's own
// camera parameters have been accepted.
struct StoredZone
{
    QString name;
    QList<StoredVertex> vertices;
};

// Reads the zones of the current form; false when the layout is not the one
// the writer produces.
bool readCurrentForm(const QDomElement& root, double (&parameters)[4], QList<StoredZone>& zones)
{
    // The position follows writeGlobalInformations: frameCount, cameraName, referentialName,
    // cameraResolution and distortion come first, then intrinsicMatrix as the sixth entry. An
    // entry added before it would shift this number and the 8 below.
    const QDomElement matrix = nthChild(root, 6);
    // OpenCV stores a matrix as rows, cols, dt and data, so the numbers are in the fourth child.
    const QDomElement data = nthChild(matrix, 4);
    if (data.isNull() || !parametersFromMatrixText(data.text(), parameters))
        return false;
    const QDomElement list = nthChild(root, 8);
    if (list.isNull())
        return false;
    for (QDomElement item = list.firstChildElement(); !item.isNull();
         item = item.nextSiblingElement()) {
        const QString semantic = unquoted(nthChild(item, 1).text());
        std::cout << semantic.toStdString() << std::endl;
        // Entries with another meaning are passed over without making the load fail.
        if (semantic != "zone")
            continue;
        // writeZones puts name second and points sixth, after semantic, height, shape and isClosed
        // are counted in.
        const QDomElement name = nthChild(item, 2);
        const QDomElement points = nthChild(item, 6);
        if (name.isNull() || points.isNull())
            return false;
        StoredZone zone;
        zone.name = unquoted(name.text());
        std::cout << "zone" << "Nom zone : " << zone.name.toStdString() << std::endl;
        for (QDomElement vertex = points.firstChildElement(); !vertex.isNull();
             vertex = vertex.nextSiblingElement()) {
            StoredVertex v{};
            // One unreadable coordinate rejects the whole file, so a zone is never loaded with a
            // vertex left out.
            if (!toNumber(nthChild(vertex, 1).text(), v.x) || !toNumber(nthChild(vertex, 2).text(), v.y) ||
                !toNumber(nthChild(vertex, 3).text(), v.z))
                return false;
            zone.vertices.append(v);
        }
        zones.append(zone);
    }
    return true;
}

bool readOlderForm(const QDomElement& root, double (&parameters)[4], QList<StoredZone>& zones)
{
    // The older layout keeps the matrix text in the third child of the root's first child. Zones
    // follow from the second child on, with their values in attributes instead of child elements.
    const QDomElement matrix = nthChild(nthChild(root, 1), 3);
    if (matrix.isNull() || !parametersFromMatrixText(matrix.text(), parameters))
        return false;
    for (QDomElement candidate = nthChild(root, 2); !candidate.isNull();
         candidate = candidate.nextSiblingElement()) {
        if (candidate.attribute("semantic") != "zone")
            continue;
        StoredZone zone;
        zone.name = candidate.attribute("name");
        // The vertices are siblings three levels below the zone element. If a level is missing the
        // chain yields a null element, and the zone is kept with no vertices.
        for (QDomElement vertex = candidate.firstChildElement().firstChildElement().firstChildElement();
             !vertex.isNull(); vertex = vertex.nextSiblingElement()) {
            StoredVertex v{};
            if (!toNumber(vertex.attribute("x"), v.x) || !toNumber(vertex.attribute("y"), v.y) ||
                !toNumber(vertex.attribute("z"), v.z))
                return false;
            zone.vertices.append(v);
        }
        zones.append(zone);
    }
    return true;
}

// Rounded to the nearest pixel, kept within a range that a point can hold.
int toPixel(double value)
{
    if (!std::isfinite(value))
        return 0;
    // Clamping comes before rounding, so the result fits an int: 12.6 becomes 13, and 2.0e9
    // becomes 1000000.
    return int(std::lround(std::clamp(value, -1.0e6, 1.0e6)));
}

} // namespace

XmlManager::XmlManager(QWidget* parent) : QWidget(parent) {}

bool XmlManager::readCameraParameters(QString folder)
{
    const QString path = folder + "calibration.yml";
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray text = file.readAll();
    file.close();
    // Nesting is measured on the raw bytes before OpenCV sees them, so a file nested too deeply is
    // turned away without being parsed.
    if (vyrNestingDepth::storage(text) > vyrNestingDepth::maxDepth) {
        std::cout << vyrNestingDepth::tooDeepMessage(path.toStdString()) << std::endl;
        return false;
    }
    if (!vyrStorageText::refusal(text).empty())
        return false;
    cv::Mat intrinsics;
    try {
        // FileStorage takes a byte string, so the path is first converted to the encoding Qt uses
        // for file names.
        cv::FileStorage calibration(QFile::encodeName(path).toStdString(), cv::FileStorage::READ);
        if (!calibration.isOpened())
            return false;
        calibration["depth_intrinsics"] >> intrinsics;
    } catch (const cv::Exception&) {
        return false;
    }
    // A missing "depth_intrinsics" entry leaves the matrix empty, and it is rejected here because
    // it has 0 rows.
    if (intrinsics.rows != 3 || intrinsics.cols != 3 || intrinsics.channels() != 1)
        return false;
    // at<double> reads raw elements, so a matrix stored as float or integer must be converted
    // first.
    intrinsics.convertTo(intrinsics, CV_64F);
    FX = intrinsics.at<double>(0, 0);
    FY = intrinsics.at<double>(1, 1);
    CX = intrinsics.at<double>(0, 2);
    CY = intrinsics.at<double>(1, 2);
    std::cout << "Calibration file read successfully : " << path.toStdString() << std::endl;
    std::cout << "Loaded from XML : " << "FX = " << FX << ", FY = " << FY << ", CX = " << CX
              << ", CY = " << CY << std::endl
              << std::endl;
    return true;
}

// The depth map is taken to be in metres, hence the factor 1000. With FX = 500, CX = 320, x = 420
// and a depth of 2 m, z is 2000 and x becomes 100 * 4 = 400. FX and FY must not be zero.
void XmlManager::convert2Dto3D(double& x, double& y, double& z, const DepthMap& depthMap) const
{
    const double depth =
        double(DepthMapFile::at(depthMap, int(std::trunc(x)), int(std::trunc(y)))) * 1000.0;
    z = depth;
    x = (x - CX) * (z / FX);
    y = (y - CY) * (z / FY);
}

// Undoes convert2Dto3D: x = 400 and z = 2000 with flag true give 400 * 500 / 2000 + 320 = 420.
// With flag false, x = 0.4 gives the same pixel. A zero z cannot be divided by, so the point goes
// to (CX, CY). z itself is left as it was.
void XmlManager::convert3Dto2D(double& x, double& y, double& z, bool flag) const
{
    const double scale = flag ? 1.0 : 1000.0;
    if (z != 0.0) {
        x = x * FX * scale / z + CX;
        y = y * FY * scale / z + CY;
    } else {
        x = CX;
        y = CY;
    }
}

bool XmlManager::saveContext(QString fileName, QList<Zone> zones, DepthMap depthMap)
{
    try {
        if (!storage.open(QFile::encodeName(fileName).toStdString(), cv::FileStorage::WRITE))
            return false;
        // The global entries must come first, since the reader expects the zone list as the eighth
        // child of the root.
        const bool written = writeGlobalInformations() && writeZones(zones, depthMap);
        storage.release();
        return written;
    } catch (const cv::Exception&) {
        // Releasing here too leaves the shared storage member closed, ready for the next save.
        storage.release();
        return false;
    }
}

bool XmlManager::writeGlobalInformations()
{
    storage << "frameCount" << 1;
    storage << "cameraName" << "Default";
    storage << "referentialName" << "Original";
    storage << "cameraResolution" << "{" << "width" << 640 << "height" << 480 << "}";
    storage << "distortion" << cv::Mat(cv::Mat::zeros(1, 4, CV_64F));
    // Four columns are needed although the camera matrix is 3 x 3: they put FX, CX, FY and CY at
    // numbers 0, 2, 5 and 6, where parametersFromMatrixText looks.
    cv::Mat intrinsic = cv::Mat::zeros(4, 4, CV_64F);
    intrinsic.at<double>(0, 0) = FX;
    intrinsic.at<double>(0, 2) = CX;
    intrinsic.at<double>(1, 1) = FY;
    intrinsic.at<double>(1, 2) = CY;
    intrinsic.at<double>(2, 2) = 1.0;
    intrinsic.at<double>(3, 3) = 1.0;
    storage << "intrinsicMatrix" << intrinsic;
    cv::Mat extrinsic = cv::Mat::zeros(4, 4, CV_64F);
    for (int i = 0; i < 4; ++i)
        extrinsic.at<double>(i, i) = 1.0;
    storage << "extrinsicMatrix" << extrinsic;
    return true;
}

bool XmlManager::writeZones(QList<Zone> zones, DepthMap depthMap)
{
    int count = 0;
    // The list is opened even when no zone is closed, so the reader still finds its eighth child
    // and loads an empty list.
    storage << "contextList" << "[";
    for (const Zone& zone : zones) {
        if (!zone.closed)
            continue;
        storage << "{:";
        // Keep the order of these six fields, because readCurrentForm finds them by position and
        // not by name.
        storage << "semantic" << "zone";
        storage << "name" << zone.name.toUtf8().toStdString();
        storage << "height" << 0;
        storage << "shape" << "polygon";
        storage << "isClosed" << 1;
        storage << "points" << "[:";
        for (const QPoint& p : zone.points) {
            // The conversion works in place, so it runs on these members and the zone keeps its
            // pixel coordinates.
            x_ = p.x();
            y_ = p.y();
            z_ = 0.0;
            convert2Dto3D(x_, y_, z_, depthMap);
            storage << "{:" << "x" << x_ << "y" << y_ << "z" << z_ << "}";
        }
        storage << "]";
        storage << "}";
        ++count;
    }
    storage << "]";
    std::cout << count << " zones has been saved in context file!" << std::endl;
    return true;
}

QList<Zone> XmlManager::loadContextFile(QString fileName, bool* ok)
{
    // Failure is the preset answer, so the early returns below need not set it.
    if (ok)
        *ok = false;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        QMessageBox::warning(this, "Could not open context file",
                             "The context file could not be open. \n", QMessageBox::Ok);
        return {};
    }
    const QByteArray text = file.readAll();
    file.close();
    if (vyrNestingDepth::xml(text) > vyrNestingDepth::maxDepth) {
        QMessageBox::warning(this, "Error occured while opening file",
                             QString::fromStdString(vyrNestingDepth::tooDeepMessage(fileName.toStdString())),
                             QMessageBox::Ok);
        return {};
    }
    QDomDocument document;
    const bool parsed = document.setContent(text);
    if (!parsed) {
        QMessageBox::warning(this, "Error occured while opening file",
                             "XML document could not be loaded", QMessageBox::Ok);
        return {};
    }

    const QDomElement root = document.documentElement();
    std::cout << root.tagName().toStdString() << std::endl;
    // The readers fill local variables, so a file that fails halfway leaves the current camera
    // parameters untouched.
    double parameters[4] = {0.0, 0.0, 0.0, 0.0};
    QList<StoredZone> stored;
    bool recognised = false;
    // "opencv_storage" is the root element that FileStorage writes, so it marks files made by
    // saveContext.
    if (root.tagName() == "opencv_storage") {
        recognised = readCurrentForm(root, parameters, stored);
    } else if (root.tagName() == "vyr:scene") {
        QMessageBox::information(this, "Context to load", "Old vyr context to load", QMessageBox::Ok);
        recognised = readOlderForm(root, parameters, stored);
    }
    if (!recognised) {
        QMessageBox::warning(this, "Error occured while opening file",
                             "XML document doesn't correspond to either old or new context files!",
                             QMessageBox::Ok);
        return {};
    }

    // Set before the loop below, because convert3Dto2D projects with these members.
    FX = parameters[0];
    FY = parameters[1];
    CX = parameters[2];
    CY = parameters[3];
    QList<Zone> zones;
    for (const StoredZone& s : stored) {
        Zone zone;
        zone.name = s.name;
        for (const StoredVertex& v : s.vertices) {
            double x = v.x, y = v.y, z = v.z;
            std::cout << x << ", " << y << ", " << z << std::endl;
            // The flag is true because the writer stored x, y and z all in millimetres.
            convert3Dto2D(x, y, z, true);
            std::cout << x << ", " << y << ", " << z << std::endl;
            // Rounded to the nearest pixel, so that saving and loading again
            // never moves a vertex.
            zone.points.append(QPoint(toPixel(x), toPixel(y)));
            // Set per vertex, so a stored zone without vertices comes back open.
            zone.closed = true;
        }
        zones.append(zone);
    }
    QMessageBox::information(this, "Context file loaded", "Your context file has been correctly loaded",
                             QMessageBox::Ok);
    if (ok)
        *ok = true;
    return zones;
}
