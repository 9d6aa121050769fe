// WTO and WTOR (SVC 35): operator messages and replies through the console.
#include <string>

#include "common/RunTimeMessage.h"
#include "vm/Interpreter.h"
#include "vm/Runtime/ConsoleMessage.h"
#include "vm/Runtime/SVCRuntime.h"

namespace tavix::vm {

namespace {
constexpr uint16_t kExtendedReplyFlags = 0x0010;
constexpr uint8_t kPostedEcb = 0x7F;
constexpr uint32_t kWtoPrefix = 4;
constexpr uint32_t kMaxReplyLength = 127;
// A console line holds 126 characters of text: a WTO list's length field,
// which counts its own prefix, is 4 to 130.
constexpr uint32_t kWtoTextMax = 126;
// The completion code of a WTO or WTOR list the system cannot use.
constexpr uint32_t kWtoListError = 0xD23;

// The text of `length` bytes at `address`.
std::string storageText(const Memory* memory, uint64_t address, uint32_t length) {
    std::string text(length, '\0');
    if (!text.empty()) memory->copyTavixToVirtual(text.data(), address, text.size());
    return text;
}
} // namespace

// A list the console cannot show, too short for its own prefix or longer
// than a console line, is the program's error: the mainframe's ABEND D23,
// the outputs kept; no storage past the text a line holds is shown.
void SVCRuntime::endByWtoLength(const char* field, uint32_t length) {
    runTimeMessage(std::string("TAVIX: WTO ") + field + " = [" + std::to_string(length) + "]");
    systemAbend(kWtoListError);
}

void SVCRuntime::SVC35() {
    const AddressModeType mode = psw->getAMODE();
    const uint64_t list = gpr[1]->getUInt32Value();
    const uint8_t first = memory->getUInt8Value(list);

    if (first == 0 && memory->getUInt16Value(list + 2) == kExtendedReplyFlags) {
        const uint64_t listAddress = gpr[1]->getAddressValue(mode);
        const uint64_t message = memory->getAddressValue(listAddress + 4, mode);
        const uint16_t textLength = memory->getUInt16Value(message);
        if (textLength > kWtoTextMax) endByWtoLength("TEXT LENGTH OVER 126", textLength);
        showConsoleLine(storageText(memory, message + 2, textLength));
        const uint64_t descriptor = gpr[14]->getAddressValue(mode);
        const uint8_t replyLength = memory->getUInt8Value(descriptor + 2);
        if (replyLength != 0) {
            const std::string reply = readConsoleReply(replyLength);
            memory->copyVirtualToTavix(memory->getAddressValue(descriptor + 8, mode), reply.data(), reply.size());
            memory->setUInt8Value(memory->getAddressValue(descriptor + 12, mode), kPostedEcb);
        }
        setReturnCode(0);
        return;
    }
    // A first byte not 0 is a WTOR's reply length, when the WTO list at 8
    // can be its message; otherwise it is the high byte of a WTO list's
    // length field of 256 or more.
    if (first != 0 && memory->getUInt16Value(list + 8) > kWtoTextMax + kWtoPrefix)
        endByWtoLength("LENGTH FIELD OVER 130", memory->getUInt16Value(list));
    if (first > kMaxReplyLength) endWithLine("tavix: WTOR length over 128 is not supported");

    const uint64_t wto = first == 0 ? list : list + 8;
    const uint16_t lengthField = memory->getUInt16Value(wto);
    if (lengthField < kWtoPrefix) endByWtoLength("LENGTH FIELD BELOW 4", lengthField);
    if (lengthField > kWtoTextMax + kWtoPrefix) endByWtoLength("LENGTH FIELD OVER 130", lengthField);
    showConsoleLine(storageText(memory, wto + kWtoPrefix, lengthField - kWtoPrefix));

    if (first != 0) {
        const std::string reply = readConsoleReply(first);
        memory->copyVirtualToTavix(memory->getUInt32Value(list) & 0xFFFFFFu, reply.data(), reply.size());
        memory->setUInt8Value(memory->getAddressValue(list + 4, mode), kPostedEcb);
    }
    setReturnCode(0);
}

} // namespace tavix::vm
