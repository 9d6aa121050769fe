#pragma once
// Runs of bytes between a C stream's buffer and memory. While the buffer holds
// the whole run it is one memcpy, exactly what the C library's getc and putc
// do byte by byte; otherwise fread and fwrite fill or flush the buffer.
#include <cstdio>
#include <cstring>

namespace tavix::host {

// The run taken from the buffer when the buffer holds it whole; false (nothing
// read) otherwise.
inline bool readStreamBytesBuffered(std::FILE* file, void* to, std::size_t size) {
#ifdef __GLIBC__
    if (static_cast<std::size_t>(file->_IO_read_end - file->_IO_read_ptr) >= size) {
        std::memcpy(to, file->_IO_read_ptr, size);
        file->_IO_read_ptr += size;
        return true;
    }
#endif
    return false;
}

// As fread_unlocked(to, 1, size, file).
inline std::size_t readStreamBytes(std::FILE* file, void* to, std::size_t size) {
    if (readStreamBytesBuffered(file, to, size)) return size;
    return fread_unlocked(to, 1, size, file);
}

// The run put into the buffer when the buffer has room for it whole; false
// (nothing written) otherwise. A line-buffered or unbuffered stream leaves no
// room in its write area.
inline bool writeStreamBytesBuffered(std::FILE* file, const void* from, std::size_t size) {
#ifdef __GLIBC__
    if (static_cast<std::size_t>(file->_IO_write_end - file->_IO_write_ptr) >= size) {
        std::memcpy(file->_IO_write_ptr, from, size);
        file->_IO_write_ptr += size;
        return true;
    }
#endif
    return false;
}

// As fwrite_unlocked(from, 1, size, file).
inline std::size_t writeStreamBytes(std::FILE* file, const void* from, std::size_t size) {
    if (writeStreamBytesBuffered(file, from, size)) return size;
    return fwrite_unlocked(from, 1, size, file);
}

} // namespace tavix::host
