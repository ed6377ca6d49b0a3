#pragma once

// Drawing helpers shared by the displays: frame and mask conversion into
// pixmaps, and the capture of a scene into a display image.

#include <QPixmap>

namespace cv {
class Mat;
}
class QGraphicsScene;
class vyrDataImage;

namespace vyrViewHelpers {

// A BGR frame as a pixmap. Grey and BGRA frames are accepted too; other
// element types are scaled to 8 bits first. Returns a null pixmap for an
// empty matrix.
QPixmap pixmapFromBgr(const cv::Mat& bgr);

// A foreground mask as a pixmap: value 255 opaque black, every other value
// fully transparent. Rows are read with the matrix's own step, whatever the
// mask width.
QPixmap pixmapFromMask(const cv::Mat& mask);

// Renders the whole scene rectangle into a picture of its size (32-bit RGB)
// and hands the target a matrix of its own (8 bits, 4 channels: blue, green,
// red, 255 per pixel). An empty scene rectangle gives an empty matrix.
void captureScene(QGraphicsScene& scene, vyrDataImage& target);

} // namespace vyrViewHelpers
