#pragma once

#include <QSharedPointer>

class vyrAbstractDataCalibration;
class vyrDataPhysicalObject;

// Gives a physical object a 3-D box and a ground position from the bottom
// edge of its image box, through the camera calibration. Each classifier
// process holds its own converter.
class Converter
{
public:
    // Keeps the calibration used from now on; false when it is null.
    bool init(QSharedPointer<vyrAbstractDataCalibration> calibration);
    const QSharedPointer<vyrAbstractDataCalibration>& getCalibration() const { return m_calibration; }

    // Writes the object's 3-D box and position from its image box (x, y, w,
    // h): C, L and R are the ground points under the bottom centre, left and
    // right of the box, W = |L R| its width on the ground and H its height
    // from the calibration. Position (C.x, C.y + W/2, 0); box corners
    // (C.x + W/2, C.y + W, H) and L. Throws the calibration's int -1 for a
    // degenerate projection, leaving the object unchanged.
    void add3D(const QSharedPointer<vyrDataPhysicalObject>& object) const;

private:
    QSharedPointer<vyrAbstractDataCalibration> m_calibration;
};
