#pragma once

// Colour models of head regions: sampling a square around a head centre of a
// colour image into a 584-bin histogram, comparing it with a model and
// extending a model.

#include "HistogramModel.h"
#include "bvCommon.h"

// Counts the pixels of the square of side `size` around `centre`, cut to the
// image (the last column and row excluded), then normalises `h`, which must
// already have 584 bins.
void extractHistogram(const Pos& centre, int size, const CIntImg& image, ColorModel::Histogram& h);
// Distance of the region's histogram to the model; 1 (h untouched) for an
// empty model.
void evaluatePixelColor(const Pos& centre, int size, const ColorModel::HistogramModel& model, const CIntImg& image,
                        ColorModel::Histogram& h, float& distance);
// Adds the region as a new unit when its distance to the model is 0.25 or more.
void updateColorModel(const Pos& centre, int size, const CIntImg& image, ColorModel::HistogramModel& model);
