#include "common/files/ExtensionRecordStore.h"

#include <cerrno>
#include <cstring>
#include <sys/xattr.h>

namespace tavix {

namespace {

class AttributeRecords : public ExtensionRecordStore {
public:
    int read(int fd, std::string& text) override
    {
        char bytes[kExtensionRecordBytes];
        const ssize_t got = ::fgetxattr(fd, kExtensionAttribute, bytes, sizeof bytes - 1);
        if (got < 0) {
            return errno;
        }
        text.assign(bytes, static_cast<std::size_t>(got));
        return 0;
    }
    int write(int fd, const std::string& text) override
    {
        return ::fsetxattr(fd, kExtensionAttribute, text.data(), text.size(), 0) == 0 ? 0 : errno;
    }
    int remove(int fd) override
    {
        return ::fremovexattr(fd, kExtensionAttribute) == 0 || errno == ENODATA ? 0 : errno;
    }
    bool removeAtStop(int fd) noexcept override
    {
        return ::fremovexattr(fd, kExtensionAttribute) == 0;
    }
};

} // namespace

std::string ExtensionRecordStore::failure(int error) const
{
    return std::strerror(error);
}

ExtensionRecordStore& attributeRecords()
{
    // Never destroyed: an extension still active at exit uses it.
    static auto& records = *new AttributeRecords;
    return records;
}

ExtensionRecordStore& extensionRecordsOf(int fd, ExtensionRecordStore* elsewhere)
{
    if (elsewhere != nullptr && ::fgetxattr(fd, kExtensionAttribute, nullptr, 0) < 0 && errno == ENOTSUP) {
        return *elsewhere;
    }
    return attributeRecords();
}

} // namespace tavix
