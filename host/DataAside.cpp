/*
 * Names the hidden places beside a data set's data, marks what is put there, and tells from the
 * mark what was left there. A define or delete tries asidePath first and unforeseenAsidePath when
 * that is taken; markAside sets the mark that asideAt later reads to call a thing Proved or
 * Foreign. asidesOf gathers these answers for one name, while namesAsideIn works backwards from
 * folder entries to the names that need settling. Nothing is renamed or removed here: settleName
 * in DataSets.cpp acts on the answers with the name's lock held.
 */
#include "host/DataAside.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <set>
#include <string_view>

#include "common/files/AccessRefusal.h"
#include "common/files/AccountName.h"
#include "common/files/DataSetMark.h"
#include "common/files/DataSetRootPath.h"
#include "common/files/TemporaryFiles.h"

namespace tavix::host {

namespace {

constexpr std::string_view kAside = ".tavix-aside";
// A 64-bit number in hex, four bits a digit; unforeseenTail accepts just this length.
constexpr std::size_t kUnforeseenDigits = 16;

// `path`'s name under the root, as its mark spells it; empty elsewhere.
std::string markName(const std::string& path) {
    // The slash test keeps a sibling out: with root /r/ds, the path /r/ds2/X shares the prefix but
    // has '2' where the slash must be. /r/ds/volumes/V/A gives volumes/V/A.
    const std::string root = dataSetRootPath();
    if (root.empty() || path.size() <= root.size() + 1 || path.compare(0, root.size(), root) != 0 ||
        path[root.size()] != '/')
        return "";
    return path.substr(root.size() + 1);
}

std::string nameOf(const std::string& path) { return path.substr(path.find_last_of('/') + 1); }

// True when the mark read on `fd` proves it the data at `path`.
bool provedBy(const DataSetMark& mark, const std::string& path) {
    if (mark.state == DataSetMark::State::Marked) return mark.name == markName(path);
    // A file system that keeps no marks proves nothing and refuses nothing.
    return mark.state == DataSetMark::State::Unreadable && (mark.error == ENOTSUP || mark.error == EOPNOTSUPP);
}

// True for "-<16 hex digits>".
bool unforeseenTail(std::string_view tail) {
    if (tail.size() != 1 + kUnforeseenDigits || tail[0] != '-') return false;
    return std::all_of(tail.begin() + 1, tail.end(),
                       [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

// `entry` without the ".tavix-<pid>-<n>" that ends a temporary's name (and the dot before
// the name it was made for), when it has one.
std::string_view withoutTemporaryForm(std::string_view entry) {
    const auto digitsBefore = [&](std::size_t end) {
        std::size_t start = end;
        while (start > 0 && entry[start - 1] >= '0' && entry[start - 1] <= '9') --start;
        return start;
    };
    // Works from the end: in "..A.tavix-aside.tavix-12-3" the counter starts at 25 and the process
    // at 22, so the 14 characters after the first dot remain, ".A.tavix-aside".
    const std::size_t counter = digitsBefore(entry.size());
    if (counter == entry.size() || counter == 0 || entry[counter - 1] != '-') return entry;
    const std::size_t process = digitsBefore(counter - 1);
    constexpr std::string_view kTemporary = ".tavix-";
    // No digits before the dash is the case of an aside whose sixteen hex digits all happen to be
    // decimal: it is returned whole. The size test keeps room for the leading dot, without which
    // the length below would wrap under zero.
    if (process == counter - 1 || process < kTemporary.size() + 1 || entry[0] != '.' ||
        entry.substr(process - kTemporary.size(), kTemporary.size()) != kTemporary)
        return entry;
    return entry.substr(1, process - kTemporary.size() - 1);
}

// The data's name that `entry` (a name in a folder) is an aside of, or a temporary of one
// of its asides; empty for none.
std::string asideOfEntry(std::string_view entry) {
    // The temporary's ending goes first, since it follows the aside's whole name, hex digits
    // included.
    entry = withoutTemporaryForm(entry);
    if (entry.size() > 1 + kAside.size() + 1 + kUnforeseenDigits &&
        unforeseenTail(entry.substr(entry.size() - 1 - kUnforeseenDigits)))
        entry.remove_suffix(1 + kUnforeseenDigits);
    // At least one character of name must remain: ".A.tavix-aside" gives A, "..tavix-aside" gives
    // none.
    if (entry.size() <= 1 + kAside.size() || entry[0] != '.' || entry.substr(entry.size() - kAside.size()) != kAside)
        return "";
    return std::string(entry.substr(1, entry.size() - 1 - kAside.size()));
}

// Calls `each` with the name of every entry of `folder`.
template <typename Each>
void eachEntry(const std::string& folder, Each each) {
    // A folder that cannot be opened counts as empty. The name passed on lives in the directory
    // entry, which the next readdir may overwrite, so a callback that keeps it must copy it.
    DIR* listing = ::opendir(folder.c_str());
    if (listing == nullptr) return;
    while (const dirent* entry = ::readdir(listing)) each(std::string_view(entry->d_name));
    ::closedir(listing);
}

} // namespace

std::string asidePath(const std::string& path) {
    return folderOf(path) + "/." + nameOf(path) + std::string(kAside);
}

std::string unforeseenAsidePath(const std::string& path) {
    unsigned long long bits = 0;
    if (::getrandom(&bits, sizeof bits, 0) != static_cast<ssize_t>(sizeof bits)) {
        // No random source: the time and the process, which no one foresees to the nanosecond.
        timespec now {};
        ::clock_gettime(CLOCK_REALTIME, &now);
        bits = (static_cast<unsigned long long>(now.tv_sec) << 30) ^ static_cast<unsigned long long>(now.tv_nsec) ^
               (static_cast<unsigned long long>(::getpid()) << 40);
    }
    char digits[kUnforeseenDigits + 1];
    // Zero-padded and in lower case, as unforeseenTail demands: 255 becomes 00000000000000ff.
    std::snprintf(digits, sizeof digits, "%016llx", bits);
    return asidePath(path) + "-" + digits;
}

bool markAside(const std::string& at, const std::string& path) {
    // O_PATH with O_NOFOLLOW opens a link itself, not its target, and needs no leave to read the
    // file.
    const int fd = ::open(at.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return false;
    const bool marked = markAside(fd, path);
    // close may change errno, which callers put in their messages.
    const int error = errno;
    ::close(fd);
    errno = error;
    return marked;
}

bool markAside(int fd, const std::string& path) {
    // The mark read back decides, not the outcome of marking: data that already carry the right
    // mark pass even where this user may not write one. No mark, or that of another name, gives
    // EPERM.
    markDataSetData(fd, path);
    const DataSetMark mark = dataSetMarkOf(fd);
    if (provedBy(mark, path)) return true;
    errno = mark.state == DataSetMark::State::Unreadable ? mark.error : EPERM;
    return false;
}

Aside asideAt(const std::string& at, const std::string& path) {
    Aside aside;
    aside.at = at;
    const int fd = ::open(at.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        // Only ENOENT shows the place to be empty; after another failure it counts as taken.
        aside.kind = errno == ENOENT ? Aside::Kind::None : Aside::Kind::Foreign;
        return aside;
    }
    struct stat info {};
    const bool plain = ::fstat(fd, &info) == 0 && (S_ISREG(info.st_mode) || S_ISDIR(info.st_mode));
    // Type and mark come from one descriptor, so both describe the same object even if the name is
    // given to another meanwhile. A link or FIFO is not plain and stays Foreign even where the
    // file system keeps no marks.
    const DataSetMark mark = dataSetMarkOf(fd);
    const bool proved = plain && provedBy(mark, path);
    ::close(fd);
    aside.kind = proved ? Aside::Kind::Proved : Aside::Kind::Foreign;
    aside.hidden = !proved && plain && mark.state == DataSetMark::State::Unreadable && mark.error == EACCES;
    aside.owner = info.st_uid;
    aside.changed = static_cast<long long>(info.st_ctim.tv_sec) * 1000000000LL + info.st_ctim.tv_nsec;
    return aside;
}

std::vector<Aside> asidesOf(const std::string& path, bool everywhere) {
    std::vector<Aside> found;
    const std::string usual = asidePath(path);
    if (Aside there = asideAt(usual, path); there.kind != Aside::Kind::None) {
        // Something foreign at the usual name sends defines and deletes to unforeseen names, so
        // the folder must be searched for those.
        everywhere = everywhere || there.kind == Aside::Kind::Foreign;
        found.push_back(std::move(there));
    }
    if (!everywhere) return found;
    const std::string prefix = nameOf(usual);
    eachEntry(folderOf(path), [&](std::string_view entry) {
        // The exact length keeps the usual aside, listed above, from being found twice.
        if (entry.size() == prefix.size() + 1 + kUnforeseenDigits && entry.substr(0, prefix.size()) == prefix &&
            unforeseenTail(entry.substr(prefix.size())))
            if (Aside other = asideAt(usual + std::string(entry.substr(prefix.size())), path);
                other.kind != Aside::Kind::None)
                found.push_back(std::move(other));
    });
    // When the data are missing, settleName puts the first proved aside in place, so this order
    // picks the latest.
    std::stable_sort(found.begin(), found.end(), [](const Aside& a, const Aside& b) { return a.changed > b.changed; });
    return found;
}

std::vector<std::string> namesAsideIn(const std::string& folder) {
    // One name may have several asides and temporaries, yet is returned once. Names are not
    // validated here; settleEveryName does that.
    std::set<std::string> names;
    eachEntry(folder, [&](std::string_view entry) {
        if (std::string name = asideOfEntry(entry); !name.empty()) names.insert(std::move(name));
    });
    return {names.begin(), names.end()};
}

namespace {

// "a file", "a folder" ... for what is at `at`.
const char* kindAt(const std::string& at) {
    struct stat info {};
    return ::lstat(at.c_str(), &info) != 0 ? "something"
           : S_ISREG(info.st_mode)         ? "a file"
           : S_ISDIR(info.st_mode)         ? "a folder"
           : S_ISLNK(info.st_mode)         ? "a symbolic link"
                                           : "a special file";
}

} // namespace

std::string keptByStickyBit(const Aside& aside) {
    const std::string owner = accountName(aside.owner, false);
    return aside.at + ", " + kindAt(aside.at) + " of user " + owner +
           " marked as the data a define or delete of it left, is kept: " + stickyFolderRefusal(aside.at, "remove") +
           "; user " + owner + "'s next use of the name settles it";
}

std::string foreignAside(const Aside& aside) {
    const char* kind = kindAt(aside.at);
    const std::string owner = accountName(aside.owner, false);
    if (aside.hidden)
        return aside.at + ", " + kind + " of user " + owner +
               ", cannot be read by this user to prove it data a define or delete of it left: kept; user " + owner +
               "'s next use of the name settles it";
    // Where the sticky bit forbids removal, its refusal replaces the advice to remove the thing by
    // hand, which this user could not follow.
    const std::string sticky = stickyFolderRefusal(aside.at, "remove");
    return aside.at + ", " + kind + " of user " + owner + ", is not data a define or delete of it left: kept; " +
           (sticky.empty() ? "remove it by hand or move it away" : sticky);
}

} // namespace tavix::host
