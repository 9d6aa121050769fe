#pragma once
// The default copybook name of an input: the part of its last path component
// from its last "." on replaced by ".cpy", or ".cpy" appended when that
// component holds no "." (a "." in a directory name is kept).
#include <string>

std::string copybookPathFor(const std::string& inputPath);
