#include "host/Tusk.h"

#include <cstring>
#include <string_view>

#include "host/DataSetName.h"
#include "host/VexaCodes.h"

namespace {

// A name of 44 characters with a member of 8 in parentheses, and room to see
// that a longer text is too long.
constexpr std::size_t kMaxText = 64;

} // namespace

extern "C" int tusk_check_dsname(const char* dsname) {
    using namespace tavix::host;
    if (dsname == nullptr) return VEXA_ERR_INVALID_NAME;
    const std::string_view text(dsname, strnlen(dsname, kMaxText));
    std::string_view name, member;
    const bool valid = splitMemberName(text, name, member) && isValidDataSetName(name) &&
                       (member.empty() || isValidMemberName(member));
    return valid ? 0 : VEXA_ERR_INVALID_NAME;
}
