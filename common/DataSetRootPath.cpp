/*
 * Finds the data set folder from the environment and tells whether a file lies in it. The check
 * compares resolved paths, not their text as given.
 */
#include "common/DataSetRootPath.h"

#include <cstdlib>
#include <filesystem>

#include "common/CommFile.h"
#include "common/OutputPath.h"

namespace tavix {

namespace {

std::string environment(const char* name)
{
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

} // namespace

std::string dataSetRootPath()
{
    // A variable set to an empty text counts as unset and the next one is tried.
    if (std::string root = environment("TAVIX_DSROOT"); !root.empty()) {
        return root;
    }
    if (std::string xdg = environment("XDG_DATA_HOME"); !xdg.empty()) {
        return xdg + "/tavix/datasets";
    }
    if (std::string home = environment("HOME"); !home.empty()) {
        return home + "/.local/share/tavix/datasets";
    }
    return "";
}

bool liesUnderDataSetRoot(const std::string& file)
{
    const std::string root = dataSetRootPath();
    std::error_code error;
    if (root.empty() || !std::filesystem::exists(root, error)) {
        return false;
    }
    const std::filesystem::path relative = canonicalName(outputTarget(file)).lexically_relative(canonicalName(root));
    // With root /d, /d/a/b gives a/b and is inside, /d gives "." and counts too, while /e/x gives
    // ../e/x and is outside.
    return !relative.empty() && *relative.begin() != "..";
}

} // namespace tavix
