/*
 * Defines the shared settings; init puts both back to their starting values.
 */
#include "f2f/Constant.h"

namespace f2f {

int Constant::nbPoints = 1000;
std::string Constant::stFrameBegin = "FrameBegin:";

void Constant::init()
{
    nbPoints = 1000;
    stFrameBegin = "FrameBegin:";
}

} // namespace f2f
