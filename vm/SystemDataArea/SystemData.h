#pragma once
// Images of the low-storage system control blocks laid into simulated storage: the
// PSA at absolute 0 and the other blocks in one area allocated by the loader.
#include <cstdint>
#include <ctime>
#include <string>

#include "common/CommDef.h"

namespace tavix::vm {

// Offsets of the blocks in the system area.
struct SYSTEM_AREA {
    static constexpr uint64_t CVT = 0;
    static constexpr uint64_t TCB = 1280;
    static constexpr uint64_t JSCB = 1688;
    static constexpr uint64_t JCT = 2068;
    static constexpr uint64_t ACT = 2244;
    static constexpr uint64_t TCT = 2420;
    static constexpr uint64_t SMF20 = 2484;
    static constexpr uint64_t AMCBS = 2547;
    static constexpr uint64_t CVTXSFT = 2847;
    static constexpr uint64_t TCBEXT2 = 3247;
    static constexpr uint64_t TCBCAUF = 3311;
    static constexpr uint64_t ASCB = 3374;
    static constexpr uint64_t ASXB = 3766;
    static constexpr uint64_t SSIB = 4534;
    static constexpr uint64_t SIZE = 4566;
};

class SystemData {
public:
    SystemData(uint64_t addr, uint8_t* ptr, bool cics)
        : system_area_start_addr_(addr), system_area_start_ptr_(ptr), is_cics_(cics) {}
    virtual ~SystemData() = default;
    // Writes the block's fields.
    virtual void Load() = 0;

protected:
    // A 4-byte big-endian value at a VM address (the area or absolute low storage).
    void putWord(uint64_t vmAddr, uint32_t value);
    // Text blank-padded or cut to `width` bytes.
    void putText(uint64_t vmAddr, const std::string& text, size_t width);
    void putBytes(uint64_t vmAddr, const void* bytes, size_t count);
    // The value of an environment variable, "" when unset.
    static std::string env(const char* name);
    uint64_t area(uint64_t offset) const { return system_area_start_addr_ + offset; }

    uint64_t system_area_start_addr_;
    uint8_t* system_area_start_ptr_;
    bool is_cics_;
};

class Psa : public SystemData {
public:
    using SystemData::SystemData;
    void Load() override;
};
class Cvt : public SystemData {
public:
    using SystemData::SystemData;
    void Load() override;
};
class Tcb : public SystemData {
public:
    using SystemData::SystemData;
    void Load() override;
};
class Jscb : public SystemData {
public:
    using SystemData::SystemData;
    void Load() override;
};
class Jct : public SystemData {
public:
    using SystemData::SystemData;
    void Load() override;
};
class Act : public SystemData {
public:
    using SystemData::SystemData;
    void Load() override;
};
class Tct : public SystemData {
public:
    using SystemData::SystemData;
    void Load() override;
};
// The job record: job name, time of day and date of the build.
class Smf20 : public SystemData {
public:
    using SystemData::SystemData;
    void Load() override;
    // Seconds since midnight of a local time.
    static uint32_t secondsOfDay(const std::tm& local);
    // X'01YYDDDF': two digits of the year and the day of the year (1 to 366), packed.
    static uint32_t packedDate(const std::tm& local);
};
class Amcbs : public SystemData {
public:
    using SystemData::SystemData;
    void Load() override;
    void SetAmcbsAddress(uint64_t address) { amcbs_addr_ = address; }

private:
    uint64_t amcbs_addr_ = 0;
};
class Cvtxsft : public SystemData {
public:
    using SystemData::SystemData;
    void Load() override;
};
class Tcbext2 : public SystemData {
public:
    using SystemData::SystemData;
    void Load() override;
};
class Tcbcauf : public SystemData {
public:
    using SystemData::SystemData;
    void Load() override;
};
class Ascb : public SystemData {
public:
    using SystemData::SystemData;
    void Load() override;
};
class Asxb : public SystemData {
public:
    using SystemData::SystemData;
    void Load() override;
};
// The slot that JSCB+316 points to: the job identifier at offset 12.
class Ssib : public SystemData {
public:
    using SystemData::SystemData;
    void Load() override;
};

} // namespace tavix::vm
