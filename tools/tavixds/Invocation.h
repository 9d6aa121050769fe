#pragma once
// A tavixds command line: the verb, its operands and its "--" options.
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace tavix::ds {

struct Invocation {
    std::string verb;
    std::vector<std::string> operands;
    std::map<std::string, std::string> values; // --name value
    std::set<std::string> flags;                // --name

    bool has(const std::string& flag) const { return flags.count(flag) != 0; }
    // The value of a numeric option (decimal digits), 0 when absent;
    // ToolError for any other text.
    int number(const std::string& option) const;
};

// Runs one command line, printing on standard output: 0, or 255 after a message on
// standard error (also when what it printed could not all be written).
int runTavixds(const std::vector<std::string>& args);

} // namespace tavix::ds
