/*
 * Builds an output in a temporary file and renames it over the target as the last step of commit.
 * When a step before that fails, the destructor removes the temporary file. No write may follow
 * commit, which gives up the stream.
 */
#include "WholeFile.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

#include "ToolError.h"

namespace tavix::ds {

WholeFile::WholeFile(std::string target, const std::string& tempFolder) : target_(std::move(target)) {
    std::string pattern = tempFolder + "/.tavixds-XXXXXX";
    const int fd = mkstemp(pattern.data());
    if (fd < 0) fail("cannot make a temporary file in " + tempFolder);
    temp_ = pattern;
    // umask() tells the mask only by setting a new one, hence the set and restore. mkstemp makes
    // the file private to its owner; a mask of 022 turns that into mode 0644.
    const mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, 0666 & ~mask);
    file_ = fdopen(fd, "wb");
    if (file_ == nullptr) {
        ::close(fd);
        fail("cannot write " + temp_);
    }
}

WholeFile::~WholeFile() {
    if (file_ != nullptr) std::fclose(file_);
    if (!committed_ && !temp_.empty()) ::unlink(temp_.c_str());
}

void WholeFile::write(std::string_view bytes) {
    if (std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()) fail("cannot write " + target_);
}

void WholeFile::commit() {
    std::FILE* file = file_;
    // Cleared first so that the destructor does not close the stream again, whichever step below
    // fails.
    file_ = nullptr;
    // The data must be on disk before the rename, or a crash could leave the target's name on
    // incomplete content.
    if (std::fflush(file) != 0 || fsync(fileno(file)) != 0) {
        std::fclose(file);
        fail("cannot write " + target_);
    }
    if (std::fclose(file) != 0) fail("cannot write " + target_);
    if (std::rename(temp_.c_str(), target_.c_str()) != 0) fail("cannot replace " + target_);
    committed_ = true;
}

void WholeFile::fail(const std::string& what) const { throw ToolError(what + ": " + std::strerror(errno)); }

} // namespace tavix::ds
