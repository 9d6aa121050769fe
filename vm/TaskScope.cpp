#include "vm/TaskScope.h"

#include <unistd.h>

#include "host/Brim.h"

namespace tavix::vm {

namespace {
int openScopes = 0; // one thread runs the machine
} // namespace

TaskScope::TaskScope() { ++openScopes; }

TaskScope::~TaskScope() {
    if (--openScopes == 0) endTask();
}

void TaskScope::endTask() {
    // Without the host's lock library nothing can be held.
    if (&brim_unlock_all != nullptr) brim_unlock_all(getpid());
}

} // namespace tavix::vm
