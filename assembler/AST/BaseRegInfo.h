#pragma once
// One general register's USING entry: the section and address range it covers.
#include <cstdint>
#include <string>
#include <utility>

namespace tavix::assembler {

class BaseRegInfo {
public:
    // A cleared entry: no section, start and end -1.
    BaseRegInfo() = default;
    BaseRegInfo(int64_t start, int64_t end);
    BaseRegInfo(int64_t start, int64_t end, std::string name);
    BaseRegInfo(const BaseRegInfo&) = default;
    BaseRegInfo& operator=(const BaseRegInfo&) = default;
    virtual ~BaseRegInfo() = default;

    void Clear();

    int64_t GetStart() const { return start_; }
    int64_t GetEnd() const { return end_; }
    std::string GetSectionName() const { return section_name; }
    void SetStart(int64_t start) { start_ = start; }
    void SetEnd(int64_t end) { end_ = end; }
    void SetSectionName(std::string name) { section_name = std::move(name); }

private:
    std::string section_name;
    int64_t start_ = -1;
    int64_t end_ = -1;
};

} // namespace tavix::assembler
