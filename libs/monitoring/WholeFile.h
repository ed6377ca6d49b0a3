#pragma once

#include <string>

// Replaces the file at `path` with `text`, whole or not at all: the text is
// written beside it (path + ".part") and put in its place only once all of
// it was written, so a reader never sees a part of it and an earlier file
// stays as it was when the writing fails. Empty when written, else the
// system's reason; `opened` says whether the file beside it could be made.
std::string writeWholeFile(const std::string& path, const std::string& text, bool& opened);
