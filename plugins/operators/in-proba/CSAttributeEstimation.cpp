/*
 * Estimates a point's x from weights that shrink exponentially with n. computeEstimate() does one
 * weighted step on the current x, while ComputeExpectedAttributeValue() walks the history and
 * extends each point entry's x by the mean that ComputeVelocityX() returns.
 */
#include "CSAttributeEstimation.h"

#include <cmath>
#include <iostream>

double computeEstimate(CS3DDPoint const& point, int n, double& weight)
{
    double const w = std::exp(-static_cast<double>(n));
    double const estimate = (w * weight + point.m_x) / (w * weight + 1.0);
    // Updated last because the estimate above needs the old weight.
    weight = w * weight + 1.0;
    return estimate;
}

double ComputeEstimatedAttributeValue(CS3DDPoint const& point, int n)
{
    // With a starting weight of 0 the w terms vanish, so for n of 0 or more the result is simply
    // point.m_x.
    double weight = 0.0;
    return computeEstimate(point, n, weight);
}

double ComputeVelocityX(CS3DDPoint const& point, double /*number*/, int n, double& mean, double& weight)
{
    double const w = std::exp(-static_cast<double>(n));
    int const group = n + 1;
    double x1 = 0.0;
    double x2 = 0.0;
    int position = 0;
    for (auto entry = point.h_value.rbegin(); entry != point.h_value.rend(); ++entry) {
        if (!entry->second || entry->second->m_type != "3DDPOINT")
            continue;
        double const x = static_cast<CS3DDPoint const&>(*entry->second).m_x;
        // With n = 1 the positions 0, 1, 2, 3 give 0, 1, 0, 1. The guard avoids a modulo by zero
        // when n is -1.
        int const inGroup = group > 0 ? position % group : 0;
        if (inGroup == 0) {
            x1 = x;
            std::cout << " l_valX_previous=" << x1 << std::endl;
        }
        if (inGroup == 1) {
            x2 = x;
            std::cout << " l_valX_previousNext=" << x2 << std::endl;
        }
        if (inGroup == group - 1)
            std::cout << " l_valX_previousTemporal=" << x << std::endl;
        mean = (w * mean * weight + std::fabs(x1 - x2)) / (w * weight + 1.0);
        weight = w * weight + 1.0;
        // Counts only point entries, so skipped ones do not shift the groups.
        ++position;
    }
    return mean;
}

double ComputeExpectedAttributeValue(CS3DDPoint const& point, int n)
{
    std::cout << "real value= " << point.m_x << std::endl;
    std::cout << "History::" << std::endl;
    double mean = 0.0;
    double weight = 0.0;
    double expected = 0.0;
    for (auto const& entry : point.h_value) {
        if (!entry.second || entry.second->m_type != "3DDPOINT")
            continue;
        double const x = static_cast<CS3DDPoint const&>(*entry.second).m_x;
        std::cout << ":=" << x << std::endl;
        // mean and weight are not reset between entries, so each walk over the history builds on
        // the one before.
        mean = ComputeVelocityX(point, point.m_x - x, 1, mean, weight);
        expected = n * mean + x;
    }
    return expected;
}
