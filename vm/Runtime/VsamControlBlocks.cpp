// GENCB, MODCB, SHOWCB and TESTCB of ACBs and RPLs. Register 1 addresses a
// parameter list: the header block's address, then the addresses of the
// element blocks, the last one flagged with X'80000000'. Each element block
// has its code as the halfword at 0 and its operand from offset 4.
//
// A list a routine does not serve changes nothing: the whole list is checked
// before any block or output area is touched, and the routine returns with
// register 15 = 4 and the mainframe's reason code in register 0.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "common/RunTimeMessage.h"
#include "host/HostCall.h"
#include "host/Lorn.h"
#include "host/Vexa.h"
#include "vm/DataArea.h"
#include "vm/Interpreter.h"
#include "vm/Runtime/HandlerLookup.h"
#include "vm/Runtime/SystemRuntime.h"
#include "vm/Runtime/VsamOptionMask.h"
#include "vm/io_refactoring/IOFault.h"
#include "vm/io_refactoring/VSAMHandler.h"
#include "vm/io_refactoring/wrapper/ACBWrapper.h"
#include "vm/io_refactoring/wrapper/BlockBytes.h"
#include "vm/io_refactoring/wrapper/RPLWrapper.h"

namespace tavix::vm {

namespace {

constexpr uint8_t kAcbBlock = 0xA0;
constexpr uint8_t kRplBlock = 0xC0;
constexpr uint8_t kGencb = 1, kModcb = 2, kShowcb = 3;
// Length of a block GENCB builds; the bytes an RPL's fields reach.
constexpr uint16_t kBlockLength = 76;
constexpr uint32_t kLastElement = 0x80000000u;

// Reason codes in register 0 with register 15 = 4.
constexpr uint32_t kBadFunction = 1, kBadBlockType = 2, kBadKeyword = 3, kAreaTooShort = 9;
constexpr uint64_t kRefused = 4;

// A list the routine does not serve: the reason code and what is told.
struct Refusal {
    uint32_t reason;
    std::string what;
};

// Header block fields.
constexpr uint64_t kHeaderFunction = 1;
constexpr uint64_t kHeaderBlock = 4;  // WAREA, or the block to change or show
constexpr uint64_t kHeaderLength = 8; // GENCB: LENGTH; SHOWCB: the output area
constexpr uint64_t kHeaderShowLength = 12;
// Element block fields.
constexpr uint64_t kElementOperand = 4;
constexpr uint64_t kElementSharing = 11; // MACRF: low byte of the second word

// How an element's operand is stored into the block.
enum class Operand { Byte, Half, Word, Name, AreaAddress, Macrf, Optcd, Ignored };

struct ElementField {
    uint16_t code;
    int offset;
    Operand operand;
};

constexpr ElementField kAcbElements[] = {
    {4, 16, Operand::Half},  {5, 18, Operand::Half},  {7, 56, Operand::Word},   {9, 40, Operand::Name},
    {14, 28, Operand::Word}, {15, 60, Operand::Half}, {18, 0, Operand::Macrf},  {30, 32, Operand::Word},
    {32, 15, Operand::Byte}, {36, 14, Operand::Byte}, {38, 21, Operand::Byte},  {64, 0, Operand::Ignored},
};

constexpr ElementField kRplElements[] = {
    {43, 24, Operand::Word}, {44, 32, Operand::AreaAddress}, {45, 52, Operand::Word},  {46, 36, Operand::Word},
    {47, 8, Operand::Word},  {48, 16, Operand::Half},        {49, 72, Operand::Word},  {50, 70, Operand::Half},
    {51, 44, Operand::Word}, {52, 0, Operand::Optcd},        {53, 48, Operand::Word},  {64, 0, Operand::Ignored},
    {77, 18, Operand::Half}, {95, 18, Operand::Half},
};

// The fixed fields GENCB writes before the elements: offset, width, value.
struct FixedField {
    int offset;
    int width;
    uint16_t value;
};
constexpr FixedField kAcbFixed[] = {{0, 2, 0xA010}, {2, 2, kBlockLength}, {14, 2, 1},
                                    {24, 1, 0x80},  {26, 2, 8},           {48, 2, 0x0200}};
constexpr FixedField kRplFixed[] = {{0, 2, 0x0010}, {2, 2, kBlockLength}, {15, 1, 1},
                                    {24, 1, 0x80},  {26, 2, 8},           {68, 2, 0x4000}};

// A block kind: its header type, its element table and the texts of its failures.
struct BlockKind {
    uint8_t type;
    const ElementField* elements;
    std::size_t elementCount;
    const FixedField* fixed;
    std::size_t fixedCount;
    uint64_t reach; // bytes of the block that elements can change
    const char* typeMessage;
    const char* elementMessage;
};
constexpr BlockKind kAcbKind{kAcbBlock,
                             kAcbElements,
                             std::size(kAcbElements),
                             kAcbFixed,
                             std::size(kAcbFixed),
                             ACBWrapper::kLength,
                             "not supported block type for GENCB (BLK=ACB)",
                             "not supported element found in GENCB (BLK=ACB)"};
constexpr BlockKind kRplKind{kRplBlock,
                             kRplElements,
                             std::size(kRplElements),
                             kRplFixed,
                             std::size(kRplFixed),
                             kBlockLength,
                             "not supported block type for GENCB (BLK=RPL)",
                             "not supported element found in GENCB (BLK=RPL)"};

// SHOWCB of an RPL: the RPL fields stored as words.
enum class Shown { Byte, Half, Word, Address, Feedback };
struct ShownField {
    uint16_t code;
    int offset;
    Shown width;
};
constexpr ShownField kRplShown[] = {
    {43, 24, Shown::Address}, {44, 32, Shown::Address}, {45, 52, Shown::Word}, {46, 36, Shown::Address},
    {47, 8, Shown::Address},  {48, 16, Shown::Half},    {49, 72, Shown::Word}, {50, 70, Shown::Half},
    {53, 48, Shown::Word},    {55, 3, Shown::Byte},     {56, 0, Shown::Feedback}, {57, 64, Shown::Word},
};
// SHOWCB fields refused with a message of their own.
struct RefusedField {
    uint16_t code;
    const char* message;
};
constexpr RefusedField kRplRefused[] = {{95, "TRANSID is not implemented in SHOWCB"},
                                        {99, "FTNCD is not implemented in SHOWCB"}};

// SHOWCB of an ACB: the values the open cluster gives.
enum class AcbValue { RecordAvailable, Feedback, KeyLength, MaxRecordLength, KeyOffset };
struct AcbShown {
    uint16_t code;
    AcbValue value;
    bool needsDDEntry; // a negative DD-table handle counts as not open
};
constexpr AcbShown kAcbShown[] = {{10, AcbValue::RecordAvailable, true},
                                  {11, AcbValue::Feedback, false},
                                  {16, AcbValue::KeyLength, true},
                                  {17, AcbValue::MaxRecordLength, true},
                                  {31, AcbValue::KeyOffset, true}};

// TESTCB ATRB: the mask bit of each cluster type.
struct AttributeBit {
    int bit;
    int vsamType;
};
constexpr AttributeBit kAttributeBits[] = {
    {31, VSAMHandler::VSAM_KSDS}, {30, VSAMHandler::VSAM_ESDS}, {26, VSAMHandler::VSAM_RRDS}};
constexpr uint16_t kTestAttributes = 1;
constexpr int8_t kConditionHolds = 0, kConditionFails = 2;

template <typename Row>
const Row* findCode(const Row* rows, std::size_t count, uint16_t code) {
    const Row* end = rows + count;
    const Row* row = std::find_if(rows, end, [code](const Row& r) { return r.code == code; });
    return row == end ? nullptr : row;
}

// Whether the next sequential read would give a record. The read peeks: the
// cluster's position stays where it was.
bool recordAvailable(VSAMHandler& handler, lorn_dcbs* dcbs) {
    int maxLength = 0, minLength = 0;
    TAVIX_HOST_CALL(vexa_dcb_maxlrecl)(dcbs, &maxLength, &minLength);
    std::vector<uint8_t> scratch(static_cast<std::size_t>(std::max(maxLength, 1)));
    int length = static_cast<int>(scratch.size());
    int number = 0; // RBA or record number of an ESDS or RRDS record
    int flags = VEXA_VSAM_NEXT | VEXA_VSAM_PEEK;
    const void* key = nullptr;
    int keyLength = 0;
    if (handler.GetVSAMType() != VSAMHandler::VSAM_KSDS) {
        flags |= handler.GetVSAMType() == VSAMHandler::VSAM_ESDS ? VEXA_VSAM_ESDS : VEXA_VSAM_RRDS;
        key = &number;
        keyLength = static_cast<int>(sizeof number);
    }
    const int rc =
        TAVIX_HOST_CALL(vexa_batch_read2)(handler.GetFD(), -1, key, keyLength, scratch.data(), &length, flags);
    return rc != VEXA_ERR_END_OF_DATA;
}

uint32_t acbValue(VSAMHandler& handler, AcbValue value) {
    if (value == AcbValue::Feedback) return static_cast<uint32_t>(handler.GetLastError());
    lorn_dcbs* dcbs = TAVIX_HOST_CALL(lorn_get_dcbs)(handler.GetHandle());
    int first = 0, second = 0;
    switch (value) {
    case AcbValue::RecordAvailable: return recordAvailable(handler, dcbs) ? 1 : 0;
    case AcbValue::MaxRecordLength:
        TAVIX_HOST_CALL(vexa_dcb_maxlrecl)(dcbs, &first, &second);
        return static_cast<uint32_t>(first);
    default:
        TAVIX_HOST_CALL(vexa_dcb_key_info)(dcbs, 0, &first, &second);
        return static_cast<uint32_t>(value == AcbValue::KeyOffset ? first : second);
    }
}

// The steps the routines share, over the machine of the interpreter.
class ControlBlockCall {
public:
    explicit ControlBlockCall(Interpreter* interpreter)
        : interpreter(*interpreter),
          memory(*interpreter->getMemory()),
          dataArea(*interpreter->getDataArea()),
          psw(*interpreter->getPSW()),
          gpr(interpreter->getRegisters()) {}

    uint64_t listAddress() const { return gpr[1]->getAddressValue(psw.getAMODE()); }
    uint64_t addressAt(uint64_t at) const { return memory.getAddressValue(at, psw.getAMODE()); }

    // The header block of the list (word 0 taken whole), checked for the
    // block type and function the routine serves.
    uint64_t header(const BlockKind& kind, uint8_t function) const {
        const uint64_t header = memory.getUInt32Value(listAddress());
        if (memory.getUInt8Value(header) != kind.type) throw Refusal{kBadBlockType, kind.typeMessage};
        if (memory.getUInt8Value(header + kHeaderFunction) != function)
            throw Refusal{kBadFunction,
                          "not supported function type for GENCB (1 : GENCB, 2 : MODCB, 3 : SHOWCB, 4 : TESTCB)"};
        return header;
    }

    // Runs the routine's `body`; a refused list returns register 15 = 4 with
    // the reason code in register 0, at register 14 when `toRegister14`, else
    // after the calling branch.
    template <typename Body>
    void serve(bool toRegister14, Body body) const {
        try {
            body();
        } catch (const Refusal& refusal) {
            runTimeMessage("TAVIX: " + refusal.what + " (register 15 = 4, reason code " +
                           std::to_string(refusal.reason) + " in register 0)");
            gpr[0]->setUInt64Value(refusal.reason);
            if (toRegister14)
                returnToCaller(kRefused);
            else
                gpr[15]->setUInt64Value(kRefused);
        }
    }

    // Calls `each` with the address of every element block of the list at `list`.
    template <typename Each>
    void forEachElement(uint64_t list, Each each) const {
        for (uint64_t word = list + 4;; word += 4) {
            const uint32_t entry = memory.getUInt32Value(word);
            each(static_cast<uint64_t>(entry & ~kLastElement));
            if ((entry & kLastElement) != 0) return;
        }
    }

    [[noreturn]] static void unlistedElement(uint16_t code, const char* message) {
        throw Refusal{kBadKeyword, std::string(message) + ": elementID = " + std::to_string(code)};
    }

    // SHOWCB: the output area's LENGTH (header+12) holds a word for each
    // field the list asks.
    void checkOutputLength(uint64_t header, uint64_t list) const {
        const uint16_t length = memory.getUInt16Value(header + kHeaderShowLength);
        uint64_t needed = 0;
        forEachElement(list, [&needed](uint64_t) { needed += 4; });
        if (length < needed)
            throw Refusal{kAreaTooShort, "please to make sure the length field in SHOWCB: LENGTH " +
                                             std::to_string(length) + " holds no " + std::to_string(needed) + " bytes"};
    }

    // The GENCB work area: WAREA, or a new 24-bit heap block when it is 0.
    // The area holds at least the block's fixed length: a smaller LENGTH
    // with WAREA is refused, without WAREA the block is made longer.
    uint64_t workArea(uint64_t header, const BlockKind& kind) const {
        uint64_t area = memory.getUInt32Value(header + kHeaderBlock);
        const uint16_t length = memory.getUInt16Value(header + kHeaderLength);
        if (area != 0) {
            if (length != 0 && length < kBlockLength)
                throw Refusal{kAreaTooShort, "GENCB: LENGTH " + std::to_string(length) + " IS BELOW THE " +
                                                 std::to_string(kBlockLength) + " BYTES OF THE BLOCK"};
            return area;
        }
        if (length != 0) {
            constexpr const char* kNoLength = "not supported block length with out WAREA for GENCB";
            if (kind.type == kRplBlock) throw Refusal{kAreaTooShort, kNoLength};
            std::printf("%s\n", kNoLength);
            std::fflush(stdout);
        }
        return dataArea.allocHeap(std::max(length, kBlockLength), false, AMODE_24);
    }

    // Every element code of the list is one of the block's.
    void checkElements(uint64_t list, const BlockKind& kind) const {
        forEachElement(list, [&](uint64_t element) {
            const uint16_t code = memory.getUInt16Value(element);
            if (findCode(kind.elements, kind.elementCount, code) == nullptr) unlistedElement(code, kind.elementMessage);
        });
    }

    // After checkElements.
    void applyElements(uint64_t list, const BlockKind& kind, uint8_t* block, MaskUse use) const {
        forEachElement(list, [&](uint64_t element) {
            const uint16_t code = memory.getUInt16Value(element);
            apply(*findCode(kind.elements, kind.elementCount, code), block, element, use);
        });
    }

    void apply(const ElementField& field, uint8_t* block, uint64_t element, MaskUse use) const {
        const uint64_t operand = element + kElementOperand;
        const uint32_t word = memory.getUInt32Value(operand);
        switch (field.operand) {
        case Operand::Byte: block::setByte(block, field.offset, static_cast<uint8_t>(word)); break;
        case Operand::Half: block::setHalf(block, field.offset, static_cast<uint16_t>(word)); break;
        case Operand::Word: block::setWord(block, field.offset, word); break;
        case Operand::Name:
            memory.copyTavixToVirtual(block + field.offset, operand, block::kDDNameLength);
            break;
        case Operand::AreaAddress:
            block::setWord(block, field.offset,
                           use == MaskUse::Build ? word : static_cast<uint32_t>(addressAt(operand)));
            break;
        case Operand::Macrf:
            applyMacrfMask(block, word, memory.getUInt8Value(element + kElementSharing), use);
            break;
        case Operand::Optcd: applyOptcdMask(block, word, use); break;
        case Operand::Ignored: break;
        }
    }

    void generate(const BlockKind& kind) const {
        const uint64_t list = listAddress();
        const uint64_t head = header(kind, kGencb);
        checkElements(list, kind);
        const uint64_t area = workArea(head, kind);
        uint8_t* block = memory.getCheckedPtr(area, kBlockLength);
        for (std::size_t n = 0; n < kind.fixedCount; ++n) {
            const FixedField& f = kind.fixed[n];
            if (f.width == 1)
                block::setByte(block, f.offset, static_cast<uint8_t>(f.value));
            else
                block::setHalf(block, f.offset, f.value);
        }
        applyElements(list, kind, block, MaskUse::Build);
        gpr[1]->setUInt64Value(area);
        returnToCaller(0);
    }

    void modify(const BlockKind& kind) const {
        const uint64_t list = listAddress();
        const uint64_t address = memory.getUInt32Value(header(kind, kModcb) + kHeaderBlock);
        checkElements(list, kind);
        applyElements(list, kind, memory.getCheckedPtr(address, kind.reach), MaskUse::Modify);
        returnToCaller(0);
    }

    // Register 15 = `rc`, then on at the address in register 14.
    void returnToCaller(uint64_t rc) const {
        gpr[15]->setUInt64Value(rc);
        psw.setPC(static_cast<int64_t>(gpr[14]->getAddressValue(psw.getAMODE())));
    }

    Interpreter& interpreter;
    Memory& memory;
    DataArea& dataArea;
    PSW& psw;
    Register* const* gpr;
};

} // namespace

void SystemRuntime::GENCBACB8() {
    const ControlBlockCall call(interpreter);
    call.serve(true, [&] { call.generate(kAcbKind); });
}
void SystemRuntime::GENCBRPL12() {
    const ControlBlockCall call(interpreter);
    call.serve(true, [&] { call.generate(kRplKind); });
}
void SystemRuntime::MODCBACB24() {
    const ControlBlockCall call(interpreter);
    call.serve(true, [&] { call.modify(kAcbKind); });
}
void SystemRuntime::MODCBRPL28() {
    const ControlBlockCall call(interpreter);
    call.serve(true, [&] { call.modify(kRplKind); });
}

void SystemRuntime::SHOWCBACB40() {
    const ControlBlockCall call(interpreter);
    call.serve(true, [&] {
        const uint64_t list = call.listAddress();
        const uint64_t header = call.header(kAcbKind, kShowcb);
        const uint64_t acb = memory->getUInt32Value(header + kHeaderBlock);
        uint64_t output = memory->getUInt32Value(header + kHeaderLength);
        VSAMHandler* handler = findAcbHandler(*memory, acb);
        call.forEachElement(list, [&](uint64_t element) {
            const uint16_t code = memory->getUInt16Value(element);
            if (findCode(kAcbShown, std::size(kAcbShown), code) == nullptr)
                ControlBlockCall::unlistedElement(code, "not supported element found in SHOWCB (BLK=ACB)");
        });
        call.checkOutputLength(header, list);
        call.forEachElement(list, [&](uint64_t element) {
            const AcbShown* field = findCode(kAcbShown, std::size(kAcbShown), memory->getUInt16Value(element));
            uint32_t value = 0;
            if (handler == nullptr || (field->needsDDEntry && handler->GetHandle() < 0))
                ioMessage(VM_SHOWCB_ERROR);
            else
                value = acbValue(*handler, field->value);
            memory->setUInt32Value(output, value);
            output += 4;
        });
        call.returnToCaller(0);
    });
}

// The output area holds a word for each field asked.
void SystemRuntime::SHOWCBRPL44() {
    const ControlBlockCall call(interpreter);
    call.serve(false, [&] {
        const uint64_t list = call.listAddress();
        const uint64_t header = call.addressAt(list);
        const uint64_t rpl = call.addressAt(header + kHeaderBlock);
        const uint64_t output = call.addressAt(header + kHeaderLength);
        call.forEachElement(list, [&](uint64_t element) {
            const uint16_t code = memory->getUInt16Value(element);
            if (const RefusedField* refused = findCode(kRplRefused, std::size(kRplRefused), code))
                throw Refusal{kBadKeyword, refused->message + std::string(": elementID = ") + std::to_string(code)};
            if (findCode(kRplShown, std::size(kRplShown), code) == nullptr)
                ControlBlockCall::unlistedElement(code, "not supported element found in SHOWCB");
        });
        call.checkOutputLength(header, list);
        uint64_t n = 0;
        call.forEachElement(list, [&](uint64_t element) {
            const ShownField* field = findCode(kRplShown, std::size(kRplShown), memory->getUInt16Value(element));
            uint32_t value = 0;
            const uint64_t at = rpl + static_cast<uint64_t>(field->offset);
            switch (field->width) {
            case Shown::Byte: value = memory->getUInt8Value(at); break;
            case Shown::Half: value = memory->getUInt16Value(at); break;
            case Shown::Word: value = memory->getUInt32Value(at); break;
            case Shown::Address: value = static_cast<uint32_t>(call.addressAt(at)); break;
            // What the RPL's last request set, also through an ACB not open.
            case Shown::Feedback: value = RPLWrapper(rpl, memory).GetReasonCode(); break;
            }
            memory->setUInt32Value(output + n, value);
            n += 4;
        });
        gpr[15]->setUInt64Value(0);
    });
}

void SystemRuntime::SHOWCBRPL76() {
    const ControlBlockCall call = ControlBlockCall(interpreter);
    const uint64_t rpl = call.listAddress();
    if (findAcbHandler(*memory, memory->getUInt32Value(rpl + 24)) == nullptr) {
        runTimeMessage("SHOWCBRPL76: DATASET IS NOT OPENED FOR TARGET ACB");
        return call.returnToCaller(4);
    }
    gpr[0]->setUInt32Value(memory->getUInt32Value(rpl + 48));
    call.returnToCaller(0);
}

void SystemRuntime::SHOWCBRPL0() { interpreter->fatal("TAVIX: SHOWCB (BLK=RPL) not supported"); }

// TESTCB ATRB: condition code 0 when the cluster is of a type the mask names.
// An ACB without an open cluster has no attributes: condition code 2.
void SystemRuntime::TESTCBACB56() {
    const ControlBlockCall call(interpreter);
    call.serve(false, [&] {
        const uint64_t list = call.listAddress();
        const uint64_t header = call.addressAt(list);
        const VSAMHandler* handler = findAcbHandler(*memory, call.addressAt(header + kHeaderBlock));
        const uint64_t element = memory->getUInt32Value(list + 4) & ~kLastElement;
        const uint16_t code = memory->getUInt16Value(element);
        const uint32_t mask = memory->getUInt32Value(element + kElementOperand);
        if (code != kTestAttributes) throw Refusal{kBadKeyword, "TESTCB: FIELDS NOT SUPPORTED. " + std::to_string(code)};
        const bool holds = handler != nullptr && std::any_of(std::begin(kAttributeBits), std::end(kAttributeBits),
                                                             [&](const AttributeBit& a) {
                                                                 return (mask >> a.bit & 1u) != 0 &&
                                                                        handler->GetVSAMType() == a.vsamType;
                                                             });
        psw->setCC(holds ? kConditionHolds : kConditionFails);
    });
}


} // namespace tavix::vm
