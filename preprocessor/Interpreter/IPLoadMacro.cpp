// Library search for macro and copybook members, and loading of the macro
// definitions of a library member.
#include "preprocessor/Interpreter/IPLoadMacro.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <iostream>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

#include "common/files/CommFile.h"
#include "preprocessor/AST/MacroInstruction.h"
#include "preprocessor/Analyzer/Analyzer.h"
#include "preprocessor/BlockHandler/BlockHandler.h"
#include "preprocessor/BlockHandler/Macro.h"
#include "preprocessor/Interpreter/IPPCB.h"
#include "preprocessor/Parser/TavixPreFactory.h"
#include "preprocessor/Resource/ErrorInformationPool.h"

namespace tavix::preprocessor {

namespace {

const char* const MacLibVariable = "TAVIX_MACLIB";
constexpr size_t MaxMemberNameLength = 63;

bool isNameStart(unsigned char c)
{
    return std::isalpha(c) != 0 || c == '@' || c == '#' || c == '$' || c == '_';
}

// Prints the library warning `text` (it names its path) on stderr, once.
void warnOnce(const std::string& text)
{
    static std::set<std::string> warned;
    if (warned.insert(text).second) {
        std::cerr << "[MACLIB]-W- : " << text << std::endl;
    }
}

// Opens the candidate for reading; true only for a readable regular file.
// Non-blocking, so that a named pipe of that name cannot stop the search.
// Something else of that name (a directory, a pipe, a device) is skipped with
// a warning that says what it is, once per path.
bool isReadableMember(const std::string& path)
{
    if (!nonFileKind(path).empty()) {
        warnOnce(pathWithKind(path) + " is no member: skipped");
        return false;
    }
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    struct stat info {};
    const bool regular = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    ::close(fd);
    return regular;
}

// Why a library member that was read gave no definition of `name`.
std::string noDefinitionReason(const InstructionList& instructions, const std::string& name, const std::string& path)
{
    for (const Instruction* instruction : instructions) {
        if (instruction->getType() == INST_TYPE_COMMENT) {
            continue;
        }
        if (instruction->getType() == INST_TYPE_MACRO &&
            static_cast<const MacroInstruction*>(instruction)->getType() == MACRO_TYPE_HEAD) {
            return "library member " + path + " defines no macro " + name;
        }
        break;
    }
    return "library member " + path + " does not begin with MACRO, so it defines no macro";
}

} // namespace

bool IPLoadMacro::isMemberName(const std::string& name)
{
    if (name.empty() || name.size() > MaxMemberNameLength || !isNameStart(static_cast<unsigned char>(name[0]))) {
        return false;
    }
    for (const char ch : name) {
        const auto c = static_cast<unsigned char>(ch);
        if (!isNameStart(c) && std::isdigit(c) == 0) {
            return false;
        }
    }
    return true;
}

bool IPLoadMacro::checkMemberName(const std::string& name)
{
    if (isMemberName(name)) {
        return true;
    }
    const std::string message = "INVALID MEMBER NAME - [" + name + "]";
    std::cerr << "[MACLIB]-E- : " << message << std::endl;
    ErrorInformation record(message, -1, "", 0, 0, 0, 0);
    record.SetKeyword(name);
    ErrorInformationPool::GetInstance()->AddErrorInformation(record);
    return false;
}

bool IPLoadMacro::checkLibraryFolder(const std::string& path, const char* role)
{
    struct stat info {};
    const int error = ::stat(path.c_str(), &info) == 0 ? 0 : errno;
    if (error == 0 && S_ISDIR(info.st_mode)) {
        return true;
    }
    std::string what = "does not exist";
    if (error == 0) {
        const std::string kind = nonFileKind(path);
        what = "is no folder: it is " + (kind.empty() ? std::string("a file") : kind);
    } else if (error != ENOENT && error != ENOTDIR) {
        what = std::string("cannot be searched: ") + std::strerror(error);
    }
    warnOnce(std::string(role) + " " + path + " " + what);
    return false;
}

std::string IPLoadMacro::lookupMacro(const std::string& name)
{
    static const std::vector<std::string> suffixes = {"", ".mac", ".MAC"};
    return lookupFile(name, suffixes);
}

std::string IPLoadMacro::lookupCopybook(const std::string& name)
{
    static const std::vector<std::string> suffixes = {"", ".cpy", ".CPY"};
    return lookupFile(name, suffixes);
}

std::string IPLoadMacro::lookupFile(const std::string& name, const std::vector<std::string>& suffixes)
{
    if (name.empty() || !checkMemberName(name)) {
        return "";
    }
    // Read at every search: the options may have changed it.
    const char* value = std::getenv(MacLibVariable);
    if (value == nullptr) {
        return "";
    }
    const std::string list(value);
    size_t start = 0;
    while (start <= list.size()) {
        size_t end = list.find(':', start);
        if (end == std::string::npos) {
            end = list.size();
        }
        const std::string directory = list.substr(start, end - start);
        start = end + 1;
        // An empty entry would make the root directory a library.
        if (directory.empty() || !checkLibraryFolder(directory, "library folder")) {
            continue;
        }
        for (const std::string& suffix : suffixes) {
            const std::string candidate = directory + "/" + name + suffix;
            if (isReadableMember(candidate)) {
                if (IPPCB::getPCB()->getPrintMacroPath() != 0) {
                    std::cout << candidate << std::endl;
                }
                return candidate;
            }
        }
    }
    return "";
}

std::string IPLoadMacro::loadMacro(const std::string& name)
{
    Macro* openCode = IPPCB::getPCB()->getOpenCode();
    if (openCode == nullptr || openCode->getMacro(name) != nullptr) {
        return "";
    }
    const std::string path = lookupMacro(name);
    if (path.empty()) {
        return "";
    }
    TavixPreFactory factory(path);
    // A member that does not parse defines nothing; the parser has reported it.
    if (factory.parseStatement() != 0) {
        return "library member " + path + " has errors";
    }
    const InstructionList* instructions = factory.getInstructionList();
    if (instructions == nullptr || instructions->empty()) {
        return noDefinitionReason({}, name, path);
    }
    BlockHandler handler;
    handler.buildBlock(instructions);
    Macro* memberCode = handler.getOpenCode();
    // Copied first: adding a definition moves it to the program's open code.
    const std::vector<Macro*> definitions(memberCode->getMacroListBegin(), memberCode->getMacroListEnd());
    for (Macro* definition : definitions) {
        // A definition the program already holds is found first anyway;
        // adding it again at every call would only grow the tree.
        if (definition->getName().empty() || openCode->getMacro(definition->getName()) != nullptr) {
            continue;
        }
        openCode->addMacroIntoList(definition);
        Analyzer analyzer(openCode, definition);
        analyzer.analyze(definition);
    }
    return openCode->getMacro(name) != nullptr ? "" : noDefinitionReason(*instructions, name, path);
}

} // namespace tavix::preprocessor
