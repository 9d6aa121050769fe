// Temporary-storage queues (WRITEQ/READQ/DELETEQ TS, in memory for the run)
// and transient-data queues (WRITEQ/READQ/DELETEQ TD, CicsTransientData).
#include <string>

#include "tools/cicstx/BigEndian.h"
#include "tools/cicstx/CicsCommands.h"
#include "tools/cicstx/DataDelivery.h"

namespace tavix::cicstx {

namespace {

constexpr std::size_t kTsQueueWidth = 8;
constexpr std::size_t kTdQueueWidth = 4;

// The QUEUE option, which the EIB shows as the resource.
std::optional<std::string> queueOf(CicsTask& task, const CicsRequest& request, std::size_t width) {
    // The width is the longest queue name the command takes: 8 characters for temporary storage, 4
    // for transient data.
    std::optional<std::string> queue = request.name("QUEUE", width);
    // Set as soon as the name is known, so the EIB names the queue even when the command fails a
    // later check.
    if (queue) task.eib().setResource(*queue, false);
    return queue;
}

void putNumber(const CicsRequest& request, std::string_view option, int32_t value) {
    // An option the program left out has no area and is skipped.
    if (char* target = request.area(option)) putHalfword(target, value);
}

} // namespace

// WRITEQ TS: ITEM receives the item written; with REWRITE it names the item
// to replace. NUMITEMS receives the items in the queue.
Response writeqTs(CicsTask& task, const CicsRequest& request) {
    const std::optional<std::string> queue = queueOf(task, request, kTsQueueWidth);
    if (!queue) return {RESP_INVREQ};
    // Checked after the queue, so a request lacking both answers INVREQ rather than LENGERR.
    const std::optional<std::string_view> data = fromData(request);
    if (!data) return {RESP_LENGERR};
    std::optional<int32_t> rewriteItem;
    if (request.has("REWRITE")) {
        rewriteItem = request.number("ITEM");
        // An empty item number is how write is told that this is not a REWRITE, so a REWRITE
        // without ITEM has to be refused here instead of being passed on.
        if (!rewriteItem) return {RESP_INVREQ};
    }
    const TempStorageResult result = task.tempStorage().write(*queue, *data, rewriteItem);
    // A failed write leaves the program's ITEM and NUMITEMS as they were.
    if (result.resp == RESP_NORMAL) {
        putNumber(request, "ITEM", result.item);
        putNumber(request, "NUMITEMS", result.numItems);
    }
    return {result.resp};
}

// READQ TS: ITEM, else NEXT (the item after the last one read).
Response readqTs(CicsTask& task, const CicsRequest& request) {
    const std::optional<std::string> queue = queueOf(task, request, kTsQueueWidth);
    if (!queue) return {RESP_INVREQ};
    // NEXT wins when ITEM is given as well; with neither, the number is also empty and the read
    // goes on as for NEXT.
    const std::optional<int32_t> item = request.has("NEXT") ? std::nullopt : request.number("ITEM");
    const TempStorageResult result = task.tempStorage().read(*queue, item);
    if (result.resp != RESP_NORMAL) return {result.resp};
    // Stored before the delivery, so NUMITEMS is set even when the item does not fit INTO and the
    // response is LENGERR.
    putNumber(request, "NUMITEMS", result.numItems);
    return deliverData(task, request, result.data);
}

Response deleteqTs(CicsTask& task, const CicsRequest& request) {
    const std::optional<std::string> queue = queueOf(task, request, kTsQueueWidth);
    if (!queue) return {RESP_INVREQ};
    return {task.tempStorage().erase(*queue)};
}

// Takes the same checks in the same order as WRITEQ TS, but has no item numbers to give back; the
// response carries a RESP2 from the queue's data set layer instead.
Response writeqTd(CicsTask& task, const CicsRequest& request) {
    const std::optional<std::string> queue = queueOf(task, request, kTdQueueWidth);
    if (!queue) return {RESP_INVREQ};
    const std::optional<std::string_view> data = fromData(request);
    if (!data) return {RESP_LENGERR};
    const FileResult result = task.transientData().write(*queue, *data);
    return {result.resp, result.resp2};
}

Response readqTd(CicsTask& task, const CicsRequest& request) {
    const std::optional<std::string> queue = queueOf(task, request, kTdQueueWidth);
    if (!queue) return {RESP_INVREQ};
    const FileResult result = task.transientData().read(*queue);
    // At the end of the queue QZERO goes back from here, with INTO, SET and LENGTH untouched.
    if (result.resp != RESP_NORMAL) return {result.resp, result.resp2};
    // The record has been read by now, so a LENGERR or INVREQ from the delivery comes after the
    // read, not in place of it.
    return deliverData(task, request, result.record);
}

// Needs nothing but the queue name; the outcome is whatever erase answers.
Response deleteqTd(CicsTask& task, const CicsRequest& request) {
    const std::optional<std::string> queue = queueOf(task, request, kTdQueueWidth);
    if (!queue) return {RESP_INVREQ};
    const FileResult result = task.transientData().erase(*queue);
    return {result.resp, result.resp2};
}

} // namespace tavix::cicstx
