/*
 * Loads a JSON description and hands its values out through accessors that check type and range,
 * so that a caller gets a usable value or a GeneratorStop. readDescription lets only an object
 * through as the root, which the keyed lookups of the other functions rely on. textKey, numberKey
 * and listKey do the basic checks, and the accessors for particular keys build on them; entryList
 * also passes the entry names through checkFunctionName. Lists are returned as references, so the
 * document they come from must outlive them.
 */
#include "Description.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

#include "GeneratorStop.h"
#include "IncludedNames.h"
#include "ReservedNames.h"

namespace tavix::ifgen {

namespace {

[[noreturn]] void badKey(const char* key, const char* what) {
    throw GeneratorStop(std::string("tavixif: \"") + key + "\" " + what);
}

[[noreturn]] void unreadable(const std::string& path, const std::string& why) {
    throw GeneratorStop(path + ": Failed to parse input file: " + why);
}

// The bytes of `path`, at most kMaxDescriptionBytes: an endless device stops the read.
std::string descriptionText(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) unreadable(path, std::strerror(errno));
    struct stat status {};
    // Opening a directory read-only succeeds, so it is told apart here. A failing fstat is passed
    // over, and a real fault then shows in read.
    if (::fstat(fd, &status) == 0 && S_ISDIR(status.st_mode)) {
        ::close(fd);
        unreadable(path, "a directory, not a file");
    }
    std::string text;
    char chunk[65536];
    for (;;) {
        const ssize_t count = ::read(fd, chunk, sizeof chunk);
        // A signal that arrives before any byte was read is no fault of the file, so the read is
        // repeated.
        if (count < 0 && errno == EINTR) continue;
        if (count < 0) {
            // close may change errno, so the cause is kept before it.
            const int error = errno;
            ::close(fd);
            unreadable(path, std::strerror(error));
        }
        if (count == 0) break;
        // Tested before the append, so text never grows past the limit: exactly 16777216 bytes
        // pass, one more stops the run.
        if (text.size() + static_cast<std::size_t>(count) > kMaxDescriptionBytes) {
            ::close(fd);
            unreadable(path, "longer than " + std::to_string(kMaxDescriptionBytes) +
                                 " bytes (" + std::to_string(kMaxDescriptionBytes >> 20) +
                                 " MiB), the largest description read");
        }
        text.append(chunk, static_cast<std::size_t>(count));
    }
    ::close(fd);
    return text;
}

} // namespace

Json::Value readDescription(const std::string& path) {
    const std::string text = descriptionText(path);
    Json::Value root;
    Json::Reader reader;
    if (!reader.parse(text, root, false))
        throw GeneratorStop(path + ": Failed to parse input file\n" + reader.getFormattedErrorMessages());
    // jsoncpp raises an error of its own when a key is looked up in an array or a number, so such
    // roots end here with a message that names the file.
    if (!root.isObject()) throw GeneratorStop(path + ": Failed to parse input file: the root is no object");
    return root;
}

std::string textKey(const Json::Value& object, const char* key) {
    // On a const value the lookup inserts nothing and gives a null value for a missing key, which
    // is why absent and null are treated alike.
    const Json::Value& value = object[key];
    if (value.isNull()) return "";
    if (!value.isString()) badKey(key, "must be a string");
    return value.asString();
}

int numberKey(const Json::Value& object, const char* key, int absent) {
    const Json::Value& value = object[key];
    if (value.isNull()) return absent;
    // isInt tests the range too: 2147483648 is refused, while 3.0 passes as 3.
    if (!value.isInt()) badKey(key, "must be an integer");
    return value.asInt();
}

int parameterSize(const Json::Value& parameter) {
    const int size = numberKey(parameter, "param_size");
    if (size < 0) badKey("param_size", "must not be negative");
    return size;
}

const Json::Value& listKey(const Json::Value& object, const char* key) {
    const Json::Value& value = object[key];
    if (!value.isNull() && !value.isArray()) badKey(key, "must be an array");
    // A null value has no elements, so an absent list passes. Elements must be objects because
    // callers look up keys in them.
    for (const Json::Value& element : value)
        if (!element.isObject()) badKey(key, "must hold objects");
    return value;
}

// jsoncpp counts only null and arrays or objects without members as empty, so 0, false and "" are
// content.
bool hasContent(const Json::Value& value) { return !value.isNull() && !value.empty(); }

int descriptionVersion(const Json::Value& root) {
    const Json::Value& version = root["version"];
    // [] gives 1, while [3] goes on to numberKey and stops the run there.
    if (!hasContent(version) && (version.isNull() || version.isArray() || version.isObject())) return 1;
    return numberKey(root, "version");
}

bool isCIdentifier(const std::string& name) {
    if (name.empty() || (name[0] >= '0' && name[0] <= '9')) return false;
    // Explicit ranges keep the locale out of the test and refuse the bytes of non-ASCII letters.
    for (const char c : name)
        if (!(c == '_' || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
    return true;
}

bool isSafeProgramName(const std::string& name) {
    // Where char is signed, bytes from 0x80 up are negative; without the cast they would count as
    // control characters and UTF-8 names would be refused. An empty name passes.
    for (const char c : name)
        if (c == '/' || c == '"' || c == '\'' || c == '\\' || static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            return false;
    return name.find("*/") == std::string::npos;
}

namespace {

// Returns "" for a usable name, otherwise the first reason that applies: "_Bool" is both a keyword
// and reserved, and is reported as a keyword.
std::string functionNameFault(const std::string& name) {
    if (!isCIdentifier(name)) return "is not a C identifier";
    if (isKeyword(name)) return "is a C or C++ keyword";
    if (isReservedToImplementation(name))
        return "is reserved to the C and C++ implementation (a leading underscore or two in a row)";
    if (isDeclaredByEntrySource(name)) return "is declared by the generated source itself";
    if (isDeclaredByIncludes(name))
        return "is declared by the headers the generated source includes (<stdlib.h>, <string.h>, <arpa/inet.h>)";
    return "";
}

} // namespace

void checkFunctionName(const std::string& name, const std::string& keyPath) {
    const std::string fault = functionNameFault(name);
    if (!fault.empty()) throw GeneratorStop("tavixif: " + keyPath + ": \"" + name + "\" " + fault);
}

std::string entryName(const Json::Value& entry) { return textKey(entry, "entry_name"); }

// Each entry's name is checked here, before any source is built: one
// function is generated per name, so a name may be given once only.
const Json::Value& entryList(const Json::Value& root) {
    const Json::Value& list = listKey(root, "entry_list");
    if (list.empty()) throw GeneratorStop("tavixif: entry list not found");
    std::map<std::string, std::string> seen; // name -> key path of its entry
    for (Json::ArrayIndex i = 0; i < list.size(); ++i) {
        const std::string entry = "entry_list[" + std::to_string(i) + "]";
        // Only a missing key is caught here. A null name becomes "" in textKey and is refused by
        // checkFunctionName as no C identifier.
        if (!list[i].isMember("entry_name"))
            throw GeneratorStop("tavixif: entry name not found: " + entry + " has no \"entry_name\"");
        const std::string keyPath = entry + ".entry_name";
        const std::string name = textKey(list[i], "entry_name");
        checkFunctionName(name, keyPath);
        // emplace leaves an existing element alone, so on a duplicate first->second is the earlier
        // entry: if entries 0 and 2 share a name, the message for entry_list[2] points to
        // entry_list[0].
        const auto [first, added] = seen.emplace(name, entry);
        if (!added)
            throw GeneratorStop("tavixif: " + keyPath + ": \"" + name + "\" is the name of " + first->second + " too");
    }
    return list;
}

std::string programName(const Json::Value& root) {
    const std::string name = textKey(root, "program_name");
    if (!isSafeProgramName(name))
        throw GeneratorStop("tavixif: program name holds \"/\", a quote, a backslash, \"*/\" or a control character");
    return name;
}

} // namespace tavix::ifgen
