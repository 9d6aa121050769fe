#include "host/vexa/DataFile.h"

#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <filesystem>
#include <system_error>

#include "host/Vexa.h"

namespace fs = std::filesystem;

namespace tavix::host {

namespace {
constexpr std::size_t bufferSize = 1 << 20;
}

std::string temporaryPathBeside(const std::string& path) {
    static std::atomic<unsigned> counter{0};
    const fs::path target(path);
    return (target.parent_path() / ("." + target.filename().string() + ".tavix-" + std::to_string(getpid()) + "-" +
                                    std::to_string(counter++)))
        .string();
}

bool isSpecialFile(const std::string& path) {
    std::error_code error;
    const fs::file_status status = fs::status(path, error);
    return !error && fs::exists(status) && !fs::is_regular_file(status) && !fs::is_directory(status);
}

DataFile::~DataFile() { abandon(); }

int DataFile::open(const std::string& path, FileAccess access) {
    path_ = path;
    access_ = access;
    if (access == FileAccess::Read || isSpecialFile(path)) {
        file_ = std::fopen(path.c_str(), access == FileAccess::Read ? "rb" : "wb");
        if (file_ == nullptr) return errno == ENOENT ? VEXA_ERR_NOT_FOUND : VEXA_ERR_IO;
    } else {
        temporary_ = temporaryPathBeside(path);
        std::error_code error;
        if (access != FileAccess::Replace && fs::exists(path, error)) {
            fs::copy_file(path, temporary_, fs::copy_options::overwrite_existing, error);
            if (error) {
                errno = error.value();
                return VEXA_ERR_IO;
            }
        }
        file_ = std::fopen(temporary_.c_str(), access == FileAccess::Replace ? "w+b" : "r+b");
        if (file_ == nullptr && access != FileAccess::Replace) file_ = std::fopen(temporary_.c_str(), "w+b");
        if (file_ == nullptr) return VEXA_ERR_IO;
        if (access == FileAccess::Extend) std::fseek(file_, 0, SEEK_END);
    }
    std::setvbuf(file_, nullptr, _IOFBF, bufferSize);
    return 0;
}

// A stream switching between reading and writing needs a positioning call.
std::FILE* DataFile::readFile() {
    if (lastUse_ == LastUse::Write) std::fseek(file_, 0, SEEK_CUR);
    lastUse_ = LastUse::Read;
    return file_;
}

bool DataFile::seek(long offset, int whence) {
    lastUse_ = LastUse::None;
    return std::fseek(file_, offset, whence) == 0;
}

long DataFile::size() {
    const long position = std::ftell(file_);
    seek(0, SEEK_END);
    const long end = std::ftell(file_);
    seek(position, SEEK_SET);
    return end;
}

int DataFile::writeAt(const void* data, std::size_t size) {
    if (!writable()) return VEXA_ERR_BAD_REQUEST;
    if (lastUse_ == LastUse::Read) std::fseek(file_, 0, SEEK_CUR);
    lastUse_ = LastUse::Write;
    if (std::fwrite(data, 1, size, file_) != size) return VEXA_ERR_IO;
    return 0;
}

int DataFile::writeEnd(const void* data, std::size_t size) {
    const int result = writeAt(data, size);
    // Replace and Extend write at the end anyway.
    if (result == 0 && access_ == FileAccess::Update) end_ = std::ftell(file_);
    return result;
}

bool DataFile::atWrittenEnd() { return file_ == nullptr || (end_ >= 0 && std::ftell(readFile()) >= end_); }

int DataFile::commit(const std::string& target) {
    if (file_ == nullptr) return 0;
    if (temporary_.empty()) {  // input, or a device written directly
        const bool closed = std::fclose(file_) == 0;
        file_ = nullptr;
        return closed || !writable() ? 0 : VEXA_ERR_IO;
    }
    bool ok = std::fflush(file_) == 0;
    if (ok && end_ >= 0) ok = ftruncate(fileno(file_), end_) == 0;
    ok = ok && fsync(fileno(file_)) == 0;
    ok = std::fclose(file_) == 0 && ok;
    file_ = nullptr;
    std::error_code error;
    if (ok) fs::rename(temporary_, target.empty() ? path_ : target, error);
    if (!ok || error) {
        const int saved = error ? error.value() : errno;
        fs::remove(temporary_, error);
        errno = saved;
        return VEXA_ERR_IO;
    }
    temporary_.clear();
    return 0;
}

void DataFile::abandon() {
    if (file_ != nullptr) std::fclose(file_);
    file_ = nullptr;
    if (!temporary_.empty()) {
        std::error_code error;
        fs::remove(temporary_, error);
        temporary_.clear();
    }
}

} // namespace tavix::host
