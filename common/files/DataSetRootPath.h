#pragma once
// The folder of the cataloged data sets, as the environment names it: TAVIX_DSROOT, else
// $XDG_DATA_HOME/tavix/datasets, else $HOME/.local/share/tavix/datasets. Only the data-set
// layer writes under it.
//
// The root, its volumes folder and each volume folder may be symbolic links (the data on
// another disk): a file lies under the root when its path, links resolved, lies under one of
// them, and it is named from the root's own resolved path as <root>/volumes/<volser>/....
#include <string>

namespace tavix {

// The root's path, nothing created; empty when none of the variables is set.
std::string dataSetRootPath();

// How a file is found under the root: by its path only, or also by what it is (a regular
// file with more than one name whose other name lies under the root, a hard link).
enum class RootMatch { ByPath, ByIdentity };

// The name `file` (links followed) has under the root, spelled from the root's resolved path;
// empty when it has none, or the root is not named or does not exist.
std::string nameUnderDataSetRoot(const std::string& file, RootMatch match);

// True when `file` (links followed) is the root or lies under it. A root that does not
// exist has nothing under it.
bool liesUnderDataSetRoot(const std::string& file, RootMatch match = RootMatch::ByPath);

// Why `file` is no output but the data-set layer's: "it lies under the data-set root <root>",
// and " as <name>" when it has another name there; empty when it lies outside.
std::string underDataSetRootCause(const std::string& file, RootMatch match);

} // namespace tavix
