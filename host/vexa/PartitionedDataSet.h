#pragma once
// A partitioned data set opened without a member: its folder holds one file
// per member. Input reads the member that FIND chose; output writes a new
// member that STOW names (an unnamed one is dropped at close).
#include <string>
#include <vector>

#include "host/vexa/DataFile.h"
#include "host/vexa/OpenDataSet.h"
#include "host/vexa/RecordIo.h"

namespace tavix::host {

// The member names of `folder`, in ascending order.
std::vector<std::string> memberNames(const std::string& folder);

class PartitionedDataSet : public OpenDataSet {
public:
    PartitionedDataSet(std::string folder, RecordLayout format, FileAccess access);

    int read(const void* key, int keyLength, void* area, int* length, int flags) override;
    int write(const void* key, int keyLength, const void* data, int length, int flags) override;
    int find(const void* member, int mode) override;
    int bldl(vexa_bldl_list* list) override;
    int stow(const char* text, int code) override;
    int close() override;

private:
    std::string memberPath(const std::string& member) const { return folder_ + "/" + member; }
    int store(const std::string& member, bool replace);
    int change(const std::string& text);
    int initialize();

    std::string folder_;
    RecordLayout format_;
    FileAccess access_;
    DataFile member_;   // the member FIND chose
    DataFile pending_;  // the member being written
    std::vector<char> bldlRecords_;
};

} // namespace tavix::host
