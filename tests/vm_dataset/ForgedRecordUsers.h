#pragma once
// The users of the data set JOB.LOG whose extension record was forged: each names the
// record and keeps the data set whole, the extending step appending its records after it.
#include <functional>
#include <string>
#include <vector>

#include "DataSetStep.h"

namespace tavix::test {

struct ForgedRecordUser {
    const char* name;
    std::function<RunResult()> use;
    std::string appended;  // what the user adds after the old bytes
};

// `step` runs the extending program, `reader` copies the data set to the host file `copy`;
// the extending step appends `appended`.
inline std::vector<ForgedRecordUser> forgedRecordUsers(DataSetStep& step, DataSetStep& reader,
                                                       const std::string& copy, const std::string& appended) {
    return {
        {"TavixdsPrint", [&step] { return step.tavixds({"print", "JOB.LOG"}); }, ""},
        {"ReadingStep",
         [&step, &reader, copy] {
             return reader.run({{"SYSUT1", "DSN=JOB.LOG,DISP=SHR"}, {"SYSUT2", copy + ",RECFM=FB,LRECL=80"}}, {},
                               {{"TAVIX_DSROOT", step.root()}});
         },
         ""},
        {"ExtendingStep", [&step] { return step.run({{"OUT", "DSN=JOB.LOG,DISP=MOD"}}, {"--param-text", "E"}); },
         appended},
    };
}

} // namespace tavix::test
