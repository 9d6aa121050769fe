#pragma once
// A scripted host for the VSAM handler tests: the test executable defines the
// lorn_/vexa_ calls the handler makes (they take precedence over the host
// library's), answers the record calls from a script and records them with
// the key the host would take.
#include <deque>
#include <map>
#include <string>
#include <vector>

namespace tavix::test {

struct VsamFakeHost {
    // Catalog and DD table.
    std::map<std::string, int> dds{{"KSDS", 1}};
    int vsamType = 2;
    int keyOffset = 1;
    int keyLength = 2;
    int lrecl = 100;
    int openResult = 3;
    int openMode = -1;
    // Answers of the record calls in turn: the result, the record a read
    // returns, and the number (RBA, RRN) given back through the key when not
    // negative. None left: reads end of data, the other calls 0.
    struct Answer {
        int result = 0;
        std::string record{};
        int number = -1;
    };
    std::deque<Answer> answers;
    // What was asked: the call, the key the host takes (a 4-byte number as
    // its decimal text), the key length and the flags.
    struct Call {
        std::string name;
        std::string key;
        int keyLength;
        int flags;
        std::string data{}; // written records
        bool operator==(const Call&) const = default;
    };
    std::vector<Call> calls;
    std::vector<std::string> lifecycle; // open, close, discard
};

VsamFakeHost& vsamHost();
void resetVsamHost();

} // namespace tavix::test
