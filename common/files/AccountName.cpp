#include "common/files/AccountName.h"

#include <grp.h>
#include <pwd.h>
#include <vector>

namespace tavix {

std::string accountName(unsigned id, bool ofGroup)
{
    std::vector<char> buffer(1 << 14);
    if (ofGroup) {
        struct group entry {};
        struct group* found = nullptr;
        if (::getgrgid_r(id, &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr) {
            return found->gr_name;
        }
    } else {
        struct passwd entry {};
        struct passwd* found = nullptr;
        if (::getpwuid_r(id, &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr) {
            return found->pw_name;
        }
    }
    return std::to_string(id);
}

} // namespace tavix
