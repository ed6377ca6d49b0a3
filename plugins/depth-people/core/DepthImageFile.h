#pragma once

// The depth-image text file: one TOMatrix<int> of depths in millimetres (or
// of labels). "width: " w " height: " h, in the timestamped form
// "\n timestamp: " t, then each row on a line of its own, every value
// followed by one blank.
//
// Writers return false and describe the fault in `error` when the file cannot
// be written completely. Readers refuse a file whose size is not positive or
// larger than its text could hold, a wrong label or a value that is not a
// number: they return false, `error` names the file and the fault, and the
// matrix is left unchanged.

#include "TDepthBgSub.h"
#include "TOMatrix.h"

#include <cstdint>
#include <string>

bool saveDepthImage(const std::string& path, const TOMatrix<int>& m, std::uint64_t timestamp, std::string& error);
bool saveDepth(const std::string& path, const TOMatrix<int>& m, std::string& error);
// Label maps, without time stamp.
bool saveObjResults(const std::string& path, const TOMatrix<int>& m, std::string& error);

bool loadDepthImg(const std::string& path, TOMatrix<int>& m, std::uint64_t& timestamp, std::string& error);
bool loadDepthImg(const std::string& path, TOMatrix<int>& m, std::string& error);

// The model's background depth of every pixel, truncated, at the model's size.
void getBgImg(const DepthBgSub::TDepthBgSub<DepthBgSub::CDepthPix>& model, TOMatrix<int>& m);
