#pragma once

class vyrAbstractProcessAcquisition;

// Flips the acquisition's colour and depth images of the frame with the
// flip code of cv::flip (-1 both axes, 0 around the horizontal axis, 1
// around the vertical axis) and hands them back to the acquisition; -2
// leaves them untouched.
void flipAcquisitionImages(vyrAbstractProcessAcquisition& acquisition, int flipCode);
