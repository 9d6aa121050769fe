#pragma once
// A read-only stream of a file's first bytes: what a reader of a data set may
// see while another process appends to it.
#include <cstdio>

namespace tavix::host {

// Reads the first `length` bytes of the file open on `fd` (taken: closed with
// the stream); seeking to the end goes there. Null with errno set on failure
// (fd then closed too).
std::FILE* openBoundedStream(int fd, long length);

// Whether `file` reads or writes a regular file: a bounded stream (it has no
// descriptor) or one on a regular file's descriptor.
bool isRegularFileStream(std::FILE* file);

} // namespace tavix::host
