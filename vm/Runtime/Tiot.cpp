/*
 * Builds the byte image of a task I/O table: a header of three 8-byte names, one fixed-length
 * entry per DD, then a zero byte. A Tiot collects Tioe entries through AddTioe, and each Tioe
 * carries a Tioerloc with its own two bytes. Tiot::Extract lays out the header and has each entry
 * write itself at the next position. Both Extract methods are meant to be called twice, first with
 * a null buffer to learn the size, then with storage of at least that size. Copies are deep, so a
 * copied object shares no state with its source.
 */
#include "vm/Runtime/Tiot.h"

#include <algorithm>
#include <cstring>

namespace tavix::vm {

namespace {
constexpr std::size_t kNameSize = 8;
// The three names of kNameSize bytes each, 3 * 8 = 24; the first entry starts right after them.
constexpr uint64_t kHeaderSize = 24;

// `name` cut to 8 characters at `dest`, which is blank already.
void putName(uint8_t* dest, const std::string& name) {
    // No terminator is written: a 5-character name leaves the last 3 bytes as the caller filled
    // them, so the blank fill has to come first.
    std::memcpy(dest, name.data(), std::min(name.size(), kNameSize));
}

// Stores the low 24 bits, high byte first whatever the host's byte order: 0x00123456 becomes 12 34
// 56. Bits above the low 24 are dropped.
void putAddress24(uint8_t* dest, uint32_t value) {
    dest[0] = static_cast<uint8_t>(value >> 16);
    dest[1] = static_cast<uint8_t>(value >> 8);
    dest[2] = static_cast<uint8_t>(value);
}
} // namespace

struct Tioerloc::Impl {
    uint8_t wtct_ = 0;
    TIOELINK link_ = LINKINIT;
};

Tioerloc::Tioerloc() : impl_(std::make_unique<Impl>()) {}
Tioerloc::Tioerloc(uint8_t wtct, TIOELINK link) : impl_(std::make_unique<Impl>(Impl{wtct, link})) {}
Tioerloc::Tioerloc(const Tioerloc& other) : impl_(std::make_unique<Impl>(*other.impl_)) {}
// Assigns into the existing Impl instead of replacing the pointer, so self-assignment changes
// nothing.
Tioerloc& Tioerloc::operator=(const Tioerloc& other) {
    *impl_ = *other.impl_;
    return *this;
}
Tioerloc::~Tioerloc() = default;
uint8_t Tioerloc::GetWTCT() const { return impl_->wtct_; }
Tioerloc::TIOELINK Tioerloc::GetLINK() const { return impl_->link_; }

struct Tioe::Impl {
    uint8_t status_a_ = STTAINIT;
    Tioerloc rloc_;
    std::string ddname_ = std::string(kNameSize, ' ');
    uint32_t jfcb_ = 0;
    uint8_t status_c_ = STTCINIT;
    uint8_t status_b_ = STTBINIT;
    uint32_t fsrt_ = 0;
};

Tioe::Tioe() : impl_(std::make_unique<Impl>()) {}
Tioe::Tioe(uint8_t status_a, const Tioerloc& rloc, const std::string& ddname, uint32_t jfcb, uint8_t status_c,
           uint8_t status_b, uint32_t fsrt)
    : impl_(std::make_unique<Impl>(Impl{status_a, rloc, ddname, jfcb, status_c, status_b, fsrt})) {}
Tioe::Tioe(const Tioe& other) : impl_(std::make_unique<Impl>(*other.impl_)) {}
Tioe& Tioe::operator=(const Tioe& other) {
    *impl_ = *other.impl_;
    return *this;
}
Tioe::~Tioe() = default;

uint8_t Tioe::GetSTTA() const { return impl_->status_a_; }
Tioerloc Tioe::GetRLOC() const { return impl_->rloc_; }
uint8_t Tioe::GetWTCT() const { return impl_->rloc_.GetWTCT(); }
Tioerloc::TIOELINK Tioe::GetLINK() const { return impl_->rloc_.GetLINK(); }
std::string Tioe::GetDDNAME() const { return impl_->ddname_; }
uint32_t Tioe::GetJFCB() const { return impl_->jfcb_; }
uint8_t Tioe::GetSTTC() const { return impl_->status_c_; }
uint8_t Tioe::GetSTTB() const { return impl_->status_b_; }
uint32_t Tioe::GetFSRT() const { return impl_->fsrt_; }

// `size` is the capacity on input and is set only when `buffer` is null; a call that fails leaves
// both it and the buffer unchanged.
int Tioe::Extract(uint8_t* buffer, int* size) const {
    if (size == nullptr) return TIOE_ERROR_INVALID_PARM;
    if (buffer == nullptr) {
        *size = GetLength();
        return TIOE_ERROR_SUCCESS;
    }
    if (*size < GetLength()) return TIOE_ERROR_NOT_ENOUGH_BUFFER;
    // Must precede the field stores: it supplies the padding of a short DD name.
    std::memset(buffer, ' ', GetLength());
    buffer[0] = static_cast<uint8_t>(GetLength());
    buffer[1] = impl_->status_a_;
    buffer[2] = GetWTCT();
    buffer[3] = GetLINK();
    putName(buffer + 4, impl_->ddname_);
    putAddress24(buffer + 12, impl_->jfcb_);
    buffer[15] = impl_->status_c_;
    buffer[16] = impl_->status_b_;
    // Fills bytes 17 to 19, the last field stored here, so GetLength() has to be at least 20.
    putAddress24(buffer + 17, impl_->fsrt_);
    return TIOE_ERROR_SUCCESS;
}

struct Tiot::Impl {
    std::string job_name_ = std::string(kNameSize, ' ');
    std::string step_name_ = std::string(kNameSize, ' ');
    std::string job_step_name_ = std::string(kNameSize, ' ');
    std::vector<Tioe> tioe_list_;
};

Tiot::Tiot() : impl_(std::make_unique<Impl>()) {}
Tiot::Tiot(const std::string& job_name, const std::string& step_name, const std::string& job_step_name)
    : impl_(std::make_unique<Impl>(Impl{job_name, step_name, job_step_name, {}})) {}
Tiot::Tiot(const Tiot& other) : impl_(std::make_unique<Impl>(*other.impl_)) {}
Tiot& Tiot::operator=(const Tiot& other) {
    *impl_ = *other.impl_;
    return *this;
}
Tiot::~Tiot() = default;

std::string Tiot::GetJobName() const { return impl_->job_name_; }
std::string Tiot::GetStepName() const { return impl_->step_name_; }
std::string Tiot::GetJobStepName() const { return impl_->job_step_name_; }
int Tiot::GetCountofTioe() const { return static_cast<int>(impl_->tioe_list_.size()); }

Tioe Tiot::GetAt(int i) const {
    // An index out of range falls back to the first entry: with 3 entries, GetAt(7) returns entry
    // 0. An empty list yields a default Tioe.
    if (i < 0 || i >= GetCountofTioe()) i = 0;
    if (impl_->tioe_list_.empty()) return Tioe();
    return impl_->tioe_list_[static_cast<std::size_t>(i)];
}

int Tiot::AddTioe(const Tioe& entry) {
    impl_->tioe_list_.push_back(entry);
    return TIOT_ERROR_SUCCESS;
}

uint64_t Tiot::GetByteSize() const {
    // The final 1 is the closing zero byte, counted even when there are no entries.
    return kHeaderSize + static_cast<uint64_t>(Tioe::GetLength()) * impl_->tioe_list_.size() + 1;
}

int Tiot::Extract(uint8_t* buffer, uint64_t* size) const {
    if (size == nullptr) return TIOT_ERROR_INVALID_PARM;
    if (buffer == nullptr) {
        *size = GetByteSize();
        return TIOT_ERROR_SUCCESS;
    }
    // Checks room for the whole table before the first store, so a short buffer is left untouched.
    if (*size < GetByteSize()) return TIOT_ERROR_NOT_ENOUGH_BUFFER;
    std::memset(buffer, ' ', kHeaderSize);
    putName(buffer, impl_->job_name_);
    putName(buffer + kNameSize, impl_->step_name_);
    putName(buffer + 2 * kNameSize, impl_->job_step_name_);
    uint8_t* entry = buffer + kHeaderSize;
    for (const Tioe& tioe : impl_->tioe_list_) {
        int entrySize = Tioe::GetLength();
        if (tioe.Extract(entry, &entrySize) != Tioe::TIOE_ERROR_SUCCESS) return TIOT_ERROR_EXTRACT_TIOE;
        // After the last entry this addresses the closing byte, where another entry would have its
        // length; the zero there marks the end. Without entries it lies at offset 24.
        entry += Tioe::GetLength();
    }
    *entry = 0;
    return TIOT_ERROR_SUCCESS;
}

} // namespace tavix::vm
