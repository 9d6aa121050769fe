#pragma once
// A partitioned data set opened without a member: its folder holds one file
// per member. Input reads the member that FIND chose; output writes a new
// member that STOW names (an unnamed one is dropped at close).
#include <string>
#include <unordered_map>
#include <vector>

#include "common/files/FileIdentity.h"

#include "host/vexa/DataFile.h"
#include "host/vexa/OpenDataSet.h"
#include "host/vexa/RecordIo.h"

namespace tavix::host {

// The member names in the folder open on `folder`, in ascending order: its regular files
// with a member's name (a symbolic link is no member).
std::vector<std::string> memberNames(int folder);

class PartitionedDataSet : public OpenDataSet {
public:
    PartitionedDataSet(std::string folder, RecordLayout format, FileAccess access);
    ~PartitionedDataSet() override;
    PartitionedDataSet(const PartitionedDataSet&) = delete;
    PartitionedDataSet& operator=(const PartitionedDataSet&) = delete;

    // Opens the folder once (DataSetRoot.h openDataSetFolder); every request then works in
    // it, whatever is put at its path since. 0, or VEXA_ERR_NOT_FOUND / VEXA_ERR_IO with errno.
    int start();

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
    // The member's regular file is there (a link is not followed).
    bool isMember(const std::string& member) const;
    // The relative address of a member, from 1: its place in the directory as this
    // descriptor first read it, a member met later being numbered after them all. A
    // member deleted or renamed keeps its number, so that its address finds no other.
    int relativeAddress(const std::string& member);

    // The member each relative address stands for, and the address of each.
    std::vector<std::string> addressed_;
    std::unordered_map<std::string, int> addressOf_;

    std::string folder_;
    int folderFd_ = -1;
    FileKey folderKey_;
    RecordLayout format_;
    FileAccess access_;
    DataFile member_;   // the member FIND chose
    DataFile pending_;  // the member being written
    std::vector<char> bldlRecords_;
};

} // namespace tavix::host
