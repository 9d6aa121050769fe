#pragma once
// One DD statement of the job step, as the value of a DD_<DDNAME> variable
// gives it: a cataloged data set, a host path, SYSOUT=* or DUMMY; several
// joined by ';' form a concatenation.
#include <string>
#include <string_view>
#include <vector>

namespace tavix::host {

enum class DdKind { Cataloged, HostPath, Sysout, Dummy };
enum class Disp { Shr, Old, Mod, New };

// Record attributes given by a DD statement, an allocation or a program's DCB
// (empty text / 0: not given).
struct DataSetAttributes {
    std::string dsorg;  // "PS", "PO", "DA", "IS"
    std::string recfm;  // "F", "FB", "V", "VB", "U", "L" ...
    int lrecl = 0;
    int blksize = 0;
    int keyLength = 0;
    int keyOffset = 0;
};

struct DdDataSet {
    DdKind kind = DdKind::Dummy;
    std::string dsname;  // Cataloged: upper case, validated
    std::string member;  // Cataloged: upper case, validated; empty when none
    std::string path;    // HostPath: as given
    Disp disp = Disp::Shr;
    DataSetAttributes attributes;
};

// A whole DD value; `error` is empty when it parsed.
struct DdParse {
    std::vector<DdDataSet> dataSets;
    std::string error;
};

DdParse parseDdValue(std::string_view value);

} // namespace tavix::host
