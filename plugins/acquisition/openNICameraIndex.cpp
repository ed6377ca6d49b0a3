/*
 * Chooses a base index by the device string's prefix and adds its final digit.
 */
#include "openNICameraIndex.h"

#include "vyrOpenNICapture.h"

int openNICameraIndex(const QString& device)
{
    int domain;
    if (device.startsWith(QLatin1String("KINECT_"), Qt::CaseSensitive))
        domain = vyrOpenNICapture::KinectDomain;
    else if (device.startsWith(QLatin1String("ASUS_"), Qt::CaseSensitive))
        domain = vyrOpenNICapture::AsusDomain;
    else
        return -1;

    // The matched prefix guarantees a last character; "KINECT_12" gives 900 + 2 = 902.
    const QChar last = device.at(device.size() - 1);
    const int digit = (last >= QLatin1Char('0') && last <= QLatin1Char('9')) ? last.unicode() - '0' : 0;
    return domain + digit;
}
