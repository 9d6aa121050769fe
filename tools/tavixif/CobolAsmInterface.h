#pragma once
// Version 1: one function named after the program, its parameter list at the
// root, calling the three-argument TAVIX_VM_ENTRY.
#include <json/json.h>

#include "Interface.h"

namespace tavix::ifgen {

class CobolAsmInterface : public Interface {
public:
    explicit CobolAsmInterface(const Json::Value& root);
    void buildFunction() override;

private:
    void startExternC();
    void startFunction();
    void declareVariable();
    void setParameters();
    void callVM();
    void endFunction();

    Json::Value parameterObject;
    int parameterCount;
};

} // namespace tavix::ifgen
