#pragma once
// IPLoadMacro: finds macro and copybook members in the library directories
// of TAVIX_MACLIB and loads the macro definitions of a member into the
// program's open code.
#include <string>
#include <vector>

namespace tavix::preprocessor {

class IPLoadMacro {
public:
    IPLoadMacro() = default;

    // Path of the first readable macro member (suffixes "", ".mac", ".MAC"),
    // or the empty string. A name that is not a member name is reported
    // (message naming it, error record) and gives the empty string.
    std::string lookupMacro(const std::string& name);
    // Path of the first readable copybook member (suffixes "", ".cpy",
    // ".CPY"), or the empty string; a bad name is reported as above.
    std::string lookupCopybook(const std::string& name);
    // Reads the member of that name and adds every macro it defines to the
    // open code; nothing when the open code already holds the name. Empty, or
    // why a member that was found gives no macro of that name ("library member
    // <path> does not begin with MACRO, ...").
    std::string loadMacro(const std::string& name);

    // Whether a member name is an assembler symbol: letters, digits, @ # $ _,
    // not starting with a digit, at most 63 characters. Reports nothing.
    static bool isMemberName(const std::string& name);
    // isMemberName; a refused name is reported (a line on stderr naming it,
    // an error record).
    static bool checkMemberName(const std::string& name);

    // Whether `path` is a folder. One that does not exist or is no folder is
    // said once per path, as a warning on stderr naming it as `role` ("library
    // folder", "library root").
    static bool checkLibraryFolder(const std::string& path, const char* role);

private:
    std::string lookupFile(const std::string& name, const std::vector<std::string>& suffixes);
};

} // namespace tavix::preprocessor
