/*
 * Keeps two process-wide marks, set before std::exit because the atexit handlers run inside it.
 */
#include "common/files/StepEnd.h"

#include <atomic>
#include <cstdlib>

namespace tavix {

namespace {
std::atomic<bool> abended{false};
std::atomic<bool> abandoned{false};
} // namespace

void endStepByFailure(int status) {
    // Nothing clears `abandoned`: an abend marked after this point no longer changes it.
    if (!abended) abandoned = true;
    std::exit(status);
}

void endStepByAbend(int status) {
    markStepAbended();
    std::exit(status);
}

void markStepAbended() { abended = true; }

bool outputsAbandoned() { return abandoned; }

bool stepAbended() { return abended; }

} // namespace tavix
