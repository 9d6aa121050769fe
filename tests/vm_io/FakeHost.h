#pragma once
// A scripted host data-set library for the handler tests: the test executable
// defines the lorn_/vexa_ calls the handlers make (they take precedence over
// the host library's), answers them from the script below and records them.
#include <deque>
#include <map>
#include <string>
#include <vector>

namespace tavix::test {

struct FakeHost {
    // Catalog and DD table.
    std::map<std::string, int> dds{{"SYSUT1", 1}};
    int type = 1;
    int dcbFlags = 0;
    std::string recfm = "FB";
    std::string dsname = "USER.DATA";
    int maxLrecl = 80;
    int blockSize = 800;
    int keyOffset = 0;
    int keyLength = 0;
    // Answers.
    int getTypeResult = 0;
    int dsnameResult = 0; // the name is filled in all the same
    int openResult = 3;
    int naixResult = 0;
    int closeResult = 0;
    std::deque<int> writeResults; // write and rewrite answers in turn; 0 when empty
    struct Record {
        std::string data;
        int result = 0;
    };
    std::deque<Record> records; // answers of read2; end of data when empty

    // What was asked.
    std::vector<std::string> calls; // call names in order
    int openMode = -1;
    int setLrecl = -1;
    int setBlksize = -1;
    std::string setRecfm;
    int discards = 0;
    struct Write {
        bool rewrite;
        std::string key;
        std::string data;
        int flags;
    };
    std::vector<Write> writes;
    struct Read {
        std::string key;
        int capacity;
        int flags;
    };
    std::vector<Read> reads;
};

// The script of the current test; reset() starts a fresh one.
FakeHost& fakeHost();
void resetFakeHost();

} // namespace tavix::test
