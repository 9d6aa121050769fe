#pragma once
// Reading an interface description: the JSON document and its keys, each
// checked for type and range; a bad value stops the run.
#include <cstddef>
#include <string>

#include <json/json.h>

namespace tavix::ifgen {

// Upper bound of "max_length" (parameter slots of a variable list).
inline constexpr int kMaxParameterSlots = 4096;

// Largest description read: far beyond any hand-written one, so that only a
// device without end (/dev/zero) or a wrong file reaches it.
inline constexpr std::size_t kMaxDescriptionBytes = std::size_t{16} << 20;

// The parsed document of `path`; comments are accepted and not kept.
Json::Value readDescription(const std::string& path);

// The text of `key` in `object` ("" when absent or null).
std::string textKey(const Json::Value& object, const char* key);
// The integer of `key` in `object` (`absent` when absent or null).
int numberKey(const Json::Value& object, const char* key, int absent = 0);
// "param_size" of a parameter: 0 when absent, never negative.
int parameterSize(const Json::Value& parameter);
// The array of `key` (null when absent or null).
const Json::Value& listKey(const Json::Value& object, const char* key);
// "version": 1 when absent, null, or an empty array or object.
int descriptionVersion(const Json::Value& root);
// Whether `value` is present and neither null nor an empty array or object.
bool hasContent(const Json::Value& value);

// Names that reach generated code or a file name.
bool isCIdentifier(const std::string& name);
// A program name: no "/", quote, backslash, "*/" or control character.
bool isSafeProgramName(const std::string& name);
// Stops the run when `name`, the value at `keyPath` ("entry_list[1].entry_name"),
// cannot name a generated function: no C identifier, a C or C++ keyword, a
// name reserved to the implementation, or a name the generated source or the
// headers it includes declare.
void checkFunctionName(const std::string& name, const std::string& keyPath);
// "entry_name" of an entry of a checked entry list.
std::string entryName(const Json::Value& entry);
// "entry_list" of the root: at least one entry, each with a name that can name
// a function and that no other entry has.
const Json::Value& entryList(const Json::Value& root);
// "program_name" of the root, checked as a program name.
std::string programName(const Json::Value& root);

} // namespace tavix::ifgen
