#pragma once

#include "mroAbstractView.h"

#include <QList>
#include <QSharedPointer>

#include <opencv2/core/types.hpp>

#include <list>
#include <map>
#include <utility>
#include <vector>

class QColor;
struct ContextElement;
class vyrAbstractDataCalibrationWithDepth;
class vyrDataActor;
class vyrDataBlob;
class vyrDataEvent;
class vyrDataImage;
class vyrDataPhysicalObject;
class vyrViewRGBDPrivate;

// Monitoring display of a colour-and-depth camera: the colour frame (or the
// depth frame in grey) with drawn layers on top: zones, ground plane, actor
// pixels, boxes and trajectories, the event list, actor information, feet and
// the frame rate. Keys typed into the window switch the layers (see
// MyQGraphicsScene). The setters store what to draw; updateDisplay() rebuilds
// the scene, and getDisplay() gives the picture of it.
class vyrViewRGBD : public mroAbstractView
{
    Q_OBJECT
public:
    vyrViewRGBD();
    // A fresh view (own scene and widget, default switches, no data) sharing
    // the source's display image.
    vyrViewRGBD(const vyrViewRGBD& other);
    ~vyrViewRGBD() override;

    QWidget* widget() override;

    // Frames are kept by shared reference; null or empty images are ignored.
    void setAcquisitionImage(QSharedPointer<vyrDataImage> image);
    void setAcquisitionDepth(QSharedPointer<vyrDataImage> depth);

    void setCalibrationWithDepth(const vyrAbstractDataCalibrationWithDepth& calibration);
    void setContextInfo(const std::list<ContextElement>& elements);
    // Ground plane a, b, c, d of a x + b y + c z + d = 0.
    void setGroundPlaneCoef(std::vector<double> coefficients);
    void setActors(const std::list<QSharedPointer<const vyrDataActor>>& actors);
    void setEvents(std::list<QSharedPointer<vyrDataEvent>> events);
    // Per actor identifier, the two foot positions in world coordinates.
    void setActorsFeetPositions(std::map<int, std::pair<cv::Point3f, cv::Point3f>> feet);
    void setListOfPointsDEBUG(std::list<cv::Point3f> points);
    void setListOfGroundPoints(std::list<cv::Point3f> points);
    void setFrameRate(int frameRate);

    // Null until the first drawing with the display on; then the picture of
    // the scene of the last drawing with the display on, without the frame
    // rate. The scene is captured when it is asked for, not at every drawing.
    QSharedPointer<vyrDataImage> getDisplay() const;
    // Rebuilds the scene for the current data; the frame rate is drawn last.
    void updateDisplay();

    // Overlays: a mask (255 black, the rest see-through), blob rectangles
    // (magenta, only while the box switch is on) and object rectangles (cyan).
    void setSegmentationImage(QSharedPointer<vyrDataImage> mask);
    void setBlobs(QList<QSharedPointer<vyrDataBlob>> blobs);
    void setPhysicalObjects(QList<QSharedPointer<vyrDataPhysicalObject>> objects);

    // Palette of 16 colours; an actor is drawn in entry (identifier mod 16).
    void initColors();
    // Image point of a world point, with the view's calibration.
    cv::Point convertWorld2ImageFixed(cv::Point3f point);
    // Convex envelope of image points: begins and ends with the topmost point.
    std::vector<cv::Point> computeConvexEnvelope(std::list<cv::Point> points);

    // Layer painters, in the order updateDisplay() calls them; each adds its
    // items to the scene.
    void drawGroundPlane();
    void drawListOfGroundPoints();
    void drawZones();
    void drawActors();
    void drawListOfPointsDEBUG();
    void drawBlobs();
    void drawTraj(int length);
    void drawEvents();
    void drawActorInfos();
    void drawFeet();
    void drawFrameRate();

private:
    vyrViewRGBDPrivate* d();
    const vyrViewRGBDPrivate* d() const;
    const QColor& paletteColour(long long index);
    // Captures the scene of the last drawing into the display image when
    // that has not been done yet.
    void capturePendingScene();
};

// Creator of the toolkit's view-factory form.
mroAbstractView* createvyrViewRGBD();
