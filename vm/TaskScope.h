#pragma once
// A task: one program run from outside the machine (an entry call) or one
// transaction, whatever runs nested in it. What the task still holds when it
// ends, normally or by an abend thrown through it, is given back: the
// resources its ENQs took.
namespace tavix::vm {

class TaskScope {
public:
    TaskScope();
    ~TaskScope();
    TaskScope(const TaskScope&) = delete;
    TaskScope& operator=(const TaskScope&) = delete;

    // Gives back what the task holds (the machine is reset: TAVIX_VM_CLEAR).
    static void endTask();
};

} // namespace tavix::vm
