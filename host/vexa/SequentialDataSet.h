#pragma once
// A data set read or written record after record: a file (PS data set, PDS
// member, host file), standard output (SYSOUT=*) or DUMMY. Input may be a
// concatenation, read part after part.
#include <memory>
#include <string>
#include <vector>

#include "host/dd/DdStatement.h"
#include "host/vexa/DataFile.h"
#include "host/vexa/OpenDataSet.h"
#include "host/vexa/RecordIo.h"

namespace tavix::host {

struct SequentialPart {
    DdKind kind = DdKind::Dummy;  // Cataloged and HostPath read or write `path`
    std::string path;
    RecordLayout format;
};

class SequentialDataSet : public OpenDataSet {
public:
    // parts: one for output; the concatenation for input (FileAccess::Read).
    SequentialDataSet(std::vector<SequentialPart> parts, FileAccess access);
    // Opens the first part; 0 or a VEXA_ERR_ code.
    int start();

    int read(const void* key, int keyLength, void* area, int* length, int flags) override;
    int write(const void* key, int keyLength, const void* data, int length, int flags) override;
    int close() override;

private:
    bool isFile(std::size_t part) const {
        return parts_[part].kind == DdKind::Cataloged || parts_[part].kind == DdKind::HostPath;
    }
    int openPart(std::size_t part);

    std::vector<SequentialPart> parts_;
    FileAccess access_;
    std::size_t current_ = 0;
    DataFile file_;
};

} // namespace tavix::host
