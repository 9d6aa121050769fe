// A test translator: answers each statement with the record a script file
// gives for it (TAVIX_TEST_QUARN_SCRIPT). One line per statement, fields
// separated by tabs:
//   <statement text> <rc> <fn> <fn_sup> <optargflag> <optflag> <argnum> [<kind>:<move>:<name> ...]
// the numbers separated by blanks (0x for hex), one argument field per slot
// from 0. The name "@NONUL" fills the whole name field without an end.
// Only what the line gives is written; a statement not in the script gets 99.
// Each load of the library adds a line to the file TAVIX_TEST_QUARN_LOADS
// names, when it is set.
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "host/quarn/quarn.h"

namespace {

bool fillFromLine(const std::string& line, const char* cicsstmt, quarn_result_t* result, int& rc)
{
    std::istringstream fields(line);
    std::string text;
    std::string numbers;
    if (!std::getline(fields, text, '\t') || text != cicsstmt || !std::getline(fields, numbers, '\t')) {
        return false;
    }
    std::istringstream values(numbers);
    std::string fn, fnSup, optargflag, optflag, argnum;
    values >> rc >> fn >> fnSup >> optargflag >> optflag >> argnum;
    result->fn = static_cast<int16_t>(std::strtol(fn.c_str(), nullptr, 0));
    result->fn_sup = static_cast<int16_t>(std::strtol(fnSup.c_str(), nullptr, 0));
    result->optargflag = std::strtoull(optargflag.c_str(), nullptr, 0);
    result->optflag = std::strtoull(optflag.c_str(), nullptr, 0);
    result->argnum = static_cast<int32_t>(std::strtol(argnum.c_str(), nullptr, 0));
    std::string arg;
    for (int slot = 0; slot < QUARN_MAX_ARGS && std::getline(fields, arg, '\t'); ++slot) {
        const std::size_t first = arg.find(':');
        const std::size_t second = arg.find(':', first + 1);
        quarn_argval_t& out = result->args[slot];
        out.argvaltype = static_cast<quarn_argvaltype_t>(std::atoi(arg.substr(0, first).c_str()));
        out.move = std::atoi(arg.substr(first + 1, second - first - 1).c_str());
        const std::string name = arg.substr(second + 1);
        if (name == "@NONUL") {
            std::memset(out.name, 'A', sizeof out.name);
        } else {
            std::snprintf(out.name, sizeof out.name, "%s", name.c_str());
        }
    }
    return true;
}

struct LoadCount {
    LoadCount()
    {
        if (const char* loads = std::getenv("TAVIX_TEST_QUARN_LOADS")) {
            std::ofstream(loads, std::ios::app) << "loaded\n";
        }
    }
} loadCount;

} // namespace

extern "C" int quarn_translate(const char* cicsstmt, quarn_result_t* result, int, int, int)
{
    const char* script = std::getenv("TAVIX_TEST_QUARN_SCRIPT");
    std::ifstream in(script != nullptr ? script : "");
    std::string line;
    while (std::getline(in, line)) {
        int rc = 0;
        if (fillFromLine(line, cicsstmt, result, rc)) {
            return rc;
        }
    }
    return 99;
}
