#pragma once
// Steps run as other users than root (by setpriv) over files root made: the
// users, and the words that run vm_runner as one of them.
#include <sys/types.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/ProgramRunner.h"

namespace tavix::test {

// A user a step runs as: its id, group and further groups.
struct User {
    uid_t uid;
    gid_t gid;
    std::string groups;  // "65534"; empty for none
};
inline const User kDaemon{1, 1, "65534"};  // a member of group 65534 besides its own
inline const User kNobody{65534, 65534, ""};

// Every file and folder under `dir` open to every user.
inline void openToAll(const std::filesystem::path& dir) {
    namespace fs = std::filesystem;
    fs::permissions(dir, fs::perms::all);
    for (const auto& entry : fs::recursive_directory_iterator(dir))
        fs::permissions(entry.path(), entry.is_directory() ? fs::perms::all
                                                           : fs::perms::owner_read | fs::perms::owner_write |
                                                                 fs::perms::group_read | fs::perms::group_write |
                                                                 fs::perms::others_read | fs::perms::others_write);
}

// setpriv's words that run `program` with `args` as `user`.
inline std::vector<std::string> setprivWords(const User& user, const std::string& program,
                                             const std::vector<std::string>& args) {
    std::vector<std::string> words = {"--reuid=" + std::to_string(user.uid), "--regid=" + std::to_string(user.gid),
                                      user.groups.empty() ? "--clear-groups" : "--groups=" + user.groups, program};
    words.insert(words.end(), args.begin(), args.end());
    return words;
}

// vm_runner's words behind setpriv, run as `user`.
inline std::vector<std::string> asUser(const User& user, const std::vector<std::string>& args) {
    return setprivWords(user, builtProgram("vm_runner"), args);
}

// Why steps cannot run as other users here (root and setpriv are needed); empty when they can.
inline std::string othersCannotRun() {
    if (::geteuid() != 0) return "needs root to run steps as other users";
    if (findInPath("setpriv").empty()) return "needs setpriv";
    return "";
}

} // namespace tavix::test
