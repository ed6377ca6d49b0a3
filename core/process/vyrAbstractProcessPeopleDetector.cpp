/*
 * Builds and copies the base object of people detectors. The cast to the base type selects the
 * constructor that takes only the base part, leaving the image out.
 */
#include "vyrAbstractProcessPeopleDetector.h"

vyrAbstractProcessPeopleDetector::vyrAbstractProcessPeopleDetector()
    : vyrAbstractProcess(new vyrAbstractProcessPeopleDetectorPrivate, nullptr)
{
}

vyrAbstractProcessPeopleDetector::vyrAbstractProcessPeopleDetector(const vyrAbstractProcessPeopleDetector& other)
    : vyrAbstractProcess(new vyrAbstractProcessPeopleDetectorPrivate(
                             *static_cast<const vyrAbstractProcessPrivate*>(other.d_ptr)),
                         other.parent())
{
}

vyrAbstractProcessPeopleDetector::~vyrAbstractProcessPeopleDetector() = default;
