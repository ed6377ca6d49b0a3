#pragma once

#include <QString>

// The OpenNI camera index that a stream's device string names: "KINECT_"
// followed by a digit d gives 900 + d, "ASUS_" followed by d gives 910 + d.
// Only the last character is read as the digit (0 when it is not one), and
// the prefixes are case-sensitive. -1 for any other device string.
int openNICameraIndex(const QString& device);
