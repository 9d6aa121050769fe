#pragma once
// Removing a file or a folder with all it holds by descriptors: each folder is opened from
// the one above it without following a link (O_NOFOLLOW), read through that descriptor and
// emptied with unlinkat, so that a link anywhere in the tree, or a folder swapped for one
// meanwhile, is removed itself and never leads the removal elsewhere.
#include <string>

namespace tavix {

// Removes `name` in the folder open on `folder` (O_PATH will do) and, for a folder, all it
// holds: 0, 0 when nothing is there, or the errno of the first failure.
int removeTreeAt(int folder, const std::string& name);

} // namespace tavix
