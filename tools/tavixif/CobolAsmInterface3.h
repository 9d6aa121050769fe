#pragma once
// Version 3: one documented function per entry of "entry_list", each with a
// fixed parameter list or a variable list whose count and lengths come from
// marl_call_parm_get; written to "<program>_TAVIX_VM_ENTRY.cpp".
#include <json/json.h>

#include "Interface.h"

namespace tavix::ifgen {

class CobolAsmInterface3 : public Interface {
public:
    explicit CobolAsmInterface3(const Json::Value& root);
    void buildFunction() override;
    void writeToFile() override;

private:
    void addExternalCFunction();
    void startFunction(const Json::Value& entry);
    void addDoxCmtFuncHead(int slots, const std::string& entry);
    void declareVariable(const Json::Value& entry);
    void setParameters(const Json::Value& entry);
    void setFixedParameter(const Json::Value& list);
    void setVariableParameter(const Json::Value& list);

    Json::Value entryListObject;
    Json::Value parameterObject;
};

} // namespace tavix::ifgen
