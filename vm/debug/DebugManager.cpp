/*
 * Halts the interpreted program where the debugger wants it and serves requests until it may run
 * on. Process decides for each address it is given, connects at the first stop, sends the
 * machine's state and then reads packets, handing requests to the command manager. The loop ends
 * when debug_suspend turns false, which SetDebugSuspend can do from within a command, or when no
 * packet can be read. The status and the breakpoint list together decide whether the logger's
 * debug flag stays on.
 */
#include "vm/debug/DebugManager.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>

#include "common/files/StepEnd.h"
#include "vm/Logger.h"
#include "vm/VM.h"
#include "vm/debug/CommandManager.h"
#include "vm/debug/backend/DebugBreakpoint.h"
#include "vm/debug/protocol/DataBuilder.h"
#include "vm/debug/protocol/ProtocolManager.h"

namespace tavix::vm {

namespace {

void printLine(const char* text) {
    // Text already written to std::cout comes out before this line.
    std::cout.flush();
    std::printf("%s\n", text);
    std::fflush(stdout);
}

} // namespace

DebugManager::DebugManager() : cmd_manager(std::make_unique<CommandManager>()), vm_instance(VM::getVMInstance(false)) {}

// Created on first use and never deleted; the constructor also creates the virtual machine if
// there is none yet.
DebugManager* DebugManager::GetInstance() {
    static DebugManager* instance = new DebugManager();
    return instance;
}

void DebugManager::UpdateSlowPath() {
    Logger::getInstance()->setDebugActive(debug_status != CONTINUE || !DebugBreakpoint::GetInstance()->IsEmpty());
}

void DebugManager::SetDebugStatus(DebugStatus status) {
    debug_status = status;
    UpdateSlowPath();
}

void DebugManager::Process(uint64_t pc) {
    CommsInterface* comms = ProtocolManager::CreateComms();
    // Both step states stop at whatever address comes next; CONTINUE stops only at a listed one.
    const bool stop = debug_status == STEP_OVER || debug_status == STEP_INTO ||
                      (debug_status == CONTINUE && DebugBreakpoint::GetInstance()->IsBreakpoint(pc));
    if (!stop || comms == nullptr) {
        debug_suspend = false;
        return;
    }

    debug_suspend = true;
    if (!comms->IsInit()) DebugInit();

    std::unique_ptr<DataBuilder> builder = ProtocolManager::CreateBuilder();
    // The breakpoint packet is dispatched before the context, memory and symbol packets are added.
    ProtocolManager::AddData(builder->BuildBreakpoint());
    ProtocolManager::DispatchAll();
    ProtocolManager::AddData(builder->BuildContext());
    ProtocolManager::AddData(builder->BuildMemory());
    ProtocolManager::AddData(builder->BuildSymbol());
    ProtocolManager::DispatchAll();

    while (debug_suspend) {
        std::optional<std::vector<uint8_t>> packet = comms->Read();
        if (!packet) {
            // The debugger is gone (or sent a packet that cannot be framed): run on.
            debug_suspend = false;
            debug_status = CONTINUE;
            // A breakpoint left in the list would stop the program again with no debugger to
            // release it.
            DebugBreakpoint::GetInstance()->ClearBreakpoint();
            break;
        }
        const InternalDataWrapper request = ProtocolManager::ParseData(*packet);
        // Packets other than requests are skipped without a reply, and the program stays stopped.
        if (request.identifier != PacketIdentifier::REQUEST) continue;
        if (cmd_manager->RunCommand(request)) ProtocolManager::DispatchAll();
    }
    // The loop can change the status and the breakpoint list without going through SetDebugStatus,
    // so the flag is worked out again here.
    UpdateSlowPath();
}

void DebugManager::DebugInit() {
    printLine("start debug init");
    CommsInterface* comms = ProtocolManager::CreateComms();
    std::unique_ptr<DataBuilder> builder = ProtocolManager::CreateBuilder();
    if (comms == nullptr || builder == nullptr) return;
    if (comms->IsInit()) {
        printLine("debugger has already initialized");
        return;
    }
    if (!comms->Init()) {
        printLine("fail to connect with debugger");
        endStepByFailure();
    }
    ProtocolManager::AddData(builder->BuildCodePath());
    ProtocolManager::AddData(builder->BuildLocTbl());
    ProtocolManager::DispatchAll();
}

} // namespace tavix::vm
