#pragma once
// Hostile and careless inputs run through the real programs: each case names a tool, the
// files it finds in a fresh directory, its arguments, and what must come of it (status, a
// fragment of its messages, a time limit). Each area keeps its cases in <Area>Cases.cpp and
// registers them with TAVIX_HOSTILE_CASES.
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "gtest/gtest.h"

namespace tavix::test {

struct HostileCase {
    std::string name;                         // test name: letters, digits and '_'
    std::string tool;                         // a program of the build's bin/
    std::vector<std::string> wrapper;         // optional: a program and its words that run the
                                              // tool, e.g. {"/usr/bin/prlimit", "--fsize=4096"}
    std::vector<std::string> args;            // "{dir}" in an argument stands for the directory
    std::map<std::string, std::string> files; // written into the directory before the run
    int status = 255;                         // expected exit status
    std::string message;                      // must appear in standard output or error ("{dir}" too)
    int timeLimitSeconds = 30;                // the run is killed (and fails) after this
    std::map<std::string, std::optional<std::string>> env; // "{dir}" substituted in values too
    // Optional: more set-up in the directory before the run, and checks after it.
    std::function<void(const std::filesystem::path&)> setUp;
    std::function<void(const std::filesystem::path&)> check;
};

// gtest prints a case by its name.
inline void PrintTo(const HostileCase& c, std::ostream* out) { *out << c.name; }

class HostileInput : public ::testing::TestWithParam<HostileCase> {};

std::string hostileCaseName(const ::testing::TestParamInfo<HostileCase>& info);

// A set-up that writes the file `name` with `content()`: a large input made when its case runs,
// not held by the case, which gtest copies several times over in every test process it starts.
std::function<void(const std::filesystem::path&)> writesFile(std::string name, std::string (*content)());

} // namespace tavix::test

#define TAVIX_HOSTILE_CASES(AREA, CASES)                                                      \
    INSTANTIATE_TEST_SUITE_P(AREA, HostileInput, ::testing::ValuesIn(CASES),                   \
                             ::tavix::test::hostileCaseName)
