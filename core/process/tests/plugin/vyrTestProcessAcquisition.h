#pragma once

#include "vyrAbstractProcessAcquisition.h"

// An acquisition that makes a 4 x 3 colour frame and a depth frame per call,
// numbering its frames from 1. It keeps setStream's default.
class vyrTestProcessAcquisitionPrivate : public vyrAbstractProcessAcquisitionPrivate
{
public:
    unsigned int frames = 0;
};

class vyrTestProcessAcquisition : public vyrAbstractProcessAcquisition
{
    Q_OBJECT
public:
    vyrTestProcessAcquisition();

    bool acquire() override;

    static bool registered();
};
