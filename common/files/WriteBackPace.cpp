/*
 * Restarts the count, then requests write-back for the whole file, ignoring failure.
 */
#include "common/files/WriteBackPace.h"

#include <fcntl.h>

namespace tavix {

void WriteBackPace::startWriteBack()
{
    pending = 0;
    ::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
}

} // namespace tavix
