#pragma once

// A small but complete model folder for tests that need the detector set
// up: a machine trained on a handful of made-up descriptors, a one-vector
// head classifier, plain Gaussian head models, a skeleton model and camera
// parameters. It says nothing about people; it only loads.

#include <string>

// Writes the folder into `directory` (created when missing); false with the
// reason in `error`.
bool writeTestModelFolder(const std::string& directory, std::string& error);
