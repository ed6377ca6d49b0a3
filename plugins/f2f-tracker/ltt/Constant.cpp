/*
 * Holds the score table, which stays empty until init runs.
 */
#include "ltt/Constant.h"

namespace ltt {

std::vector<double> Constant::vtFtThrld;

void Constant::init()
{
    vtFtThrld.assign(12, 0.0);
}

} // namespace ltt
