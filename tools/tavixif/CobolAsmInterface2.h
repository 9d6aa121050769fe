#pragma once
// Version 2: one function per entry of "entry_list", each with a fixed
// parameter list whose count is fixed or taken at run time from
// marl_call_parm_get.
#include <json/json.h>

#include "Interface.h"

namespace tavix::ifgen {

class CobolAsmInterface2 : public Interface {
public:
    explicit CobolAsmInterface2(const Json::Value& root);
    void buildFunction() override;

private:
    void addExternalCFunction(const Json::Value& entry);
    void startFunction(const Json::Value& entry);
    void declareVariable(const Json::Value& entry);
    void setParameters(const Json::Value& entry);

    Json::Value entryListObject;
    bool marlDeclared = false;
};

} // namespace tavix::ifgen
