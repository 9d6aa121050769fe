#pragma once
// The folder of the cataloged data sets, as the environment names it: TAVIX_DSROOT, else
// $XDG_DATA_HOME/tavix/datasets, else $HOME/.local/share/tavix/datasets. Only the data-set
// layer writes under it.
#include <string>

namespace tavix {

// The root's path, nothing created; empty when none of the variables is set.
std::string dataSetRootPath();

// True when `file` (links followed) is the root or lies under it. A root that does not
// exist has nothing under it.
bool liesUnderDataSetRoot(const std::string& file);

} // namespace tavix
