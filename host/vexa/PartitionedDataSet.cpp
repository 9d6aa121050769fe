/*
 * Serves a library opened as a whole, working in the folder descriptor that start() opens, so
 * start() has to succeed before any other request. Input runs from find(), which opens one member
 * in member_, to read(), which takes records from it. Output gathers in pending_ through write()
 * and gets its name only when stow() commits it; close() and the destructor drop whatever was
 * never named. bldl() and find() by address share one numbering of the members, which lasts as
 * long as the object.
 */
#include "host/vexa/PartitionedDataSet.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "common/files/CommittedFile.h"
#include "host/DataSetName.h"
#include "host/DataSetRoot.h"
#include "host/FieldText.h"
#include "host/VexaCodes.h"

namespace tavix::host {
namespace {

// Positive, so that they stay apart from the VEXA_ERR_ codes, which callers detect with < 0.
constexpr int stowExists = 4;
constexpr int stowNotFound = 8;

// A member name as a request gives it: up to `size` bytes, a blank or a NUL;
// upper case.
std::string memberText(const char* text, std::size_t size) { return upperName(fieldText(text, size)); }

// Renames a member's file unless the new name is taken, in one step, so that
// a member another writer makes meanwhile is never replaced: 0, stowNotFound,
// stowExists or VEXA_ERR_IO.
int renameMember(int folder, const std::string& from, const std::string& to) {
    // The kernel checks and renames in one call; testing for the new name first would leave a gap
    // in which another writer could create it.
    const int error = renameNoReplaceAt(folder, from.c_str(), folder, to.c_str());
    return error == 0 ? 0 : error == ENOENT ? stowNotFound : error == EEXIST ? stowExists : VEXA_ERR_IO;
}

} // namespace

std::vector<std::string> memberNames(int folder) {
    std::vector<std::string> names;
    // Opening "." gives the listing a read position of its own, and a descriptor that closedir may
    // close. With a duplicate of `folder` the position would be shared, and a second listing would
    // start where the first one stopped.
    const int listed = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* dir = listed >= 0 ? ::fdopendir(listed) : nullptr;
    if (dir == nullptr) {
        // fdopendir takes the descriptor over only when it succeeds. A folder that cannot be
        // listed gives an empty list, just as an empty one does.
        if (listed >= 0) ::close(listed);
        return names;
    }
    while (const dirent* item = ::readdir(dir)) {
        const std::string name = item->d_name;
        struct stat info {};
        // Requests turn names to upper case before they look, so a file such as "abc" could not be
        // reached by name and is not listed.
        if (isValidMemberName(name) && name == upperName(name) &&
            ::fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(info.st_mode))
            names.push_back(name);
    }
    ::closedir(dir);
    // readdir has no fixed order; sorting is what makes the first numbering in relativeAddress
    // follow the names.
    std::sort(names.begin(), names.end());
    return names;
}

PartitionedDataSet::PartitionedDataSet(std::string folder, RecordLayout format, FileAccess access)
    : folder_(std::move(folder)), format_(format), access_(access) {}

// Needed besides close(), because an abandoned data set is destroyed without being closed.
PartitionedDataSet::~PartitionedDataSet() {
    member_.abandon();
    pending_.abandon();
    if (folderFd_ >= 0) ::close(folderFd_);
}

int PartitionedDataSet::start() {
    folderFd_ = openDataSetFolder(folder_);
    struct stat info {};
    // If fstat fails, the descriptor stays in folderFd_ for the destructor to close.
    if (folderFd_ < 0 || ::fstat(folderFd_, &info) != 0) return errno == ENOENT ? VEXA_ERR_NOT_FOUND : VEXA_ERR_IO;
    folderKey_ = keyOf(info);
    return 0;
}

bool PartitionedDataSet::isMember(const std::string& member) const {
    struct stat info {};
    return ::fstatat(folderFd_, member.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(info.st_mode);
}

int PartitionedDataSet::read(const void* key, int keyLength, void* area, int* length, int flags) {
    // On entry *length is the size of the area, on return the length of the record. A library has
    // no keyed reads, so a key is refused.
    if ((key != nullptr && keyLength > 0) || area == nullptr || length == nullptr) return VEXA_ERR_BAD_REQUEST;
    if (!member_.isOpen()) return VEXA_ERR_BAD_REQUEST;  // no FIND yet
    auto* bytes = static_cast<unsigned char*>(area);
    if ((flags & VEXA_FLAG_IF_FITS) != 0) return readRecordIfFits(member_.readFile(), format_, bytes, *length, length);
    return readRecord(member_.readFile(), format_, bytes, *length, length);
}

int PartitionedDataSet::write(const void* key, int keyLength, const void* data, int length, int flags) {
    if ((key != nullptr && keyLength > 0) || (data == nullptr && length > 0)) return VEXA_ERR_BAD_REQUEST;
    if (access_ == FileAccess::Read) return VEXA_ERR_BAD_REQUEST;
    // A negative size is the error code of a record that does not suit the format; it is returned
    // before pending_ is opened, so a bad first record starts no member.
    const HostRecord record(format_, data, length, (flags & VEXA_FLAG_BLOCK) != 0);
    if (record.size() < 0) return record.size();
    // The first record opens the output. The member's name is not known before STOW, hence the
    // placeholder.
    if (!pending_.isOpen()) {
        const int opened = pending_.open(memberPath(".pending"), FileAccess::Replace, true,
                                         CommittedFile::Writer::DataSetLayer, nullptr, folderKey_);
        if (opened < 0) return opened;
    }
    return pending_.writeEnd(record.data(), static_cast<std::size_t>(record.size()));
}

int PartitionedDataSet::find(const void* member, int mode) {
    if (member == nullptr || access_ == FileAccess::Replace || access_ == FileAccess::Extend)
        return VEXA_ERR_BAD_REQUEST;
    std::string name;
    if (mode == 1) {
        name = memberText(static_cast<const char*>(member), 8);
    } else if (mode == 2) {
        // Copied byte by byte, as the program's area need not be aligned for an int.
        int ttr = 0;
        std::memcpy(&ttr, member, sizeof ttr);
        // Without an earlier BLDL the numbering is made here from the sorted names: A, B and C get
        // 1, 2 and 3, so address 2 finds B.
        if (addressed_.empty())
            for (const std::string& known : memberNames(folderFd_)) relativeAddress(known);
        if (ttr < 1 || static_cast<std::size_t>(ttr) > addressed_.size()) return VEXA_ERR_NOT_FOUND;
        name = addressed_[ttr - 1];
    } else {
        return VEXA_ERR_BAD_REQUEST;
    }
    if (!isValidMemberName(name)) return VEXA_ERR_NOT_FOUND;
    // The member found before is given up even when the new one turns out not to open.
    member_.abandon();
    // In the folder opened at OPEN; a link is no member.
    const int fd = ::openat(folderFd_, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
    struct stat info {};
    if (fd < 0 || ::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        // O_NOFOLLOW makes a symbolic link fail with ELOOP, which counts as no member, as does a
        // directory that opened. errno is read before close() can change it.
        const bool missing = fd < 0 ? errno == ENOENT || errno == ELOOP : true;
        if (fd >= 0) ::close(fd);
        return missing ? VEXA_ERR_NOT_FOUND : VEXA_ERR_IO;
    }
    return member_.openInput(fd, memberPath(name), true);
}

int PartitionedDataSet::bldl(vexa_bldl_list* list) {
    if (list == nullptr) return VEXA_ERR_BAD_REQUEST;
    const auto names = memberNames(folderFd_);
    // Zero-filled, so a short name is followed by NULs. Room for one record is kept even in an
    // empty library, so that list->members points at real storage.
    bldlRecords_.assign(std::max<std::size_t>(names.size(), 1) * VEXA_BLDL_RECORD_SIZE, '\0');
    for (std::size_t i = 0; i < names.size(); ++i) {
        char* record = &bldlRecords_[i * VEXA_BLDL_RECORD_SIZE];
        std::memcpy(record, names[i].c_str(), names[i].size());
        const int ttr = relativeAddress(names[i]);
        std::memcpy(record + VEXA_BLDL_TTR_OFFSET, &ttr, sizeof ttr);
    }
    list->count = static_cast<int>(names.size());
    // The list points into bldlRecords_: it is valid until the next BLDL on this data set or until
    // the data set is closed.
    list->members = bldlRecords_.data();
    return list->count;
}

int PartitionedDataSet::relativeAddress(const std::string& member) {
    // Numbers are only added, never reused: after A, B and C a new member AB gets 4, although it
    // sorts second. Both containers grow together, so addressed_[n - 1] is the member whose
    // address is n.
    const auto [at, added] = addressOf_.try_emplace(member, static_cast<int>(addressed_.size()) + 1);
    if (added) addressed_.push_back(member);
    return at->second;
}

int PartitionedDataSet::store(const std::string& member, bool replace) {
    if (!isValidMemberName(member)) return VEXA_ERR_INVALID_NAME;
    struct stat there {};
    // Answered before pending_ is touched, so the records written so far are kept and can still be
    // stowed under another name.
    if (!replace && ::fstatat(folderFd_, member.c_str(), &there, 0) == 0) return stowExists;
    if (!pending_.isOpen()) {
        // STOW without records written: an empty member.
        const int opened = pending_.open(memberPath(member), FileAccess::Replace, true,
                                         CommittedFile::Writer::DataSetLayer, nullptr, folderKey_);
        if (opened < 0) return opened;
    }
    // A member made after the check above is kept as well.
    const int committed = pending_.commit(
        memberPath(member), replace ? CommittedFile::Existing::Replace : CommittedFile::Existing::Keep);
    return committed == VEXA_ERR_EXISTS ? stowExists : committed;
}

// Takes "OLD/NEW": in "ALPHA/BETA" the slash is at 5, so the first 5 bytes are the old name and up
// to 8 bytes after the slash the new one.
int PartitionedDataSet::change(const std::string& text) {
    const std::size_t slash = text.find('/');
    if (slash == std::string::npos) return VEXA_ERR_BAD_REQUEST;
    const std::string from = memberText(text.c_str(), slash);
    const std::string to = memberText(text.c_str() + slash + 1, 8);
    if (!isValidMemberName(from) || !isValidMemberName(to)) return VEXA_ERR_INVALID_NAME;
    // Keeps a link or a subfolder from being renamed as if it were a member. A member that
    // vanishes after this check still gives stowNotFound, through ENOENT.
    if (!isMember(from)) return stowNotFound;
    return renameMember(folderFd_, from, to);
}

// Deletes the members one by one; one that is already gone counts as deleted. An error stops the
// loop, and the members deleted before it stay deleted.
int PartitionedDataSet::initialize() {
    for (const std::string& name : memberNames(folderFd_))
        if (::unlinkat(folderFd_, name.c_str(), 0) != 0 && errno != ENOENT) return VEXA_ERR_IO;
    return 0;
}

int PartitionedDataSet::stow(const char* text, int code) {
    if (access_ == FileAccess::Read) return VEXA_ERR_BAD_REQUEST;
    // Comes before the null check because this request needs no name.
    if (code == VEXA_STOW_INIT) return initialize();
    if (text == nullptr) return VEXA_ERR_BAD_REQUEST;
    switch (code) {
    case VEXA_STOW_ADD: return store(memberText(text, 8), false);
    case VEXA_STOW_REPLACE: return store(memberText(text, 8), true);
    // Two names of 8 bytes and the slash make 17; the bound lets the text come without a NUL at
    // its end.
    case VEXA_STOW_CHANGE: return change(std::string(text, strnlen(text, 17)));
    case VEXA_STOW_DELETE: {
        const std::string member = memberText(text, 8);
        if (!isValidMemberName(member)) return VEXA_ERR_INVALID_NAME;
        if (!isMember(member)) return stowNotFound;
        return ::unlinkat(folderFd_, member.c_str(), 0) == 0 ? 0 : errno == ENOENT ? stowNotFound : VEXA_ERR_IO;
    }
    default: return VEXA_ERR_BAD_REQUEST;
    }
}

// Stowed members were committed by their STOW, so nothing is left to write here that could fail.
int PartitionedDataSet::close() {
    member_.abandon();
    pending_.abandon();  // an unnamed member is dropped
    return 0;
}

} // namespace tavix::host
