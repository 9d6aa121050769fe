#pragma once
// The module record of one input: its DSECTs, the label table, and the state
// the analysis and the copybook writer run on. A single instance, topModule,
// is set up once and returned to its start state after each input:
//   parse (fills dsecList) -> analyze() -> reinitSymtab(labelSymtab)
//   -> convertMacro(path, outputs) -> tidyModule()
// where a nonzero status from analyze or convertMacro ends the run with it.
#include "AsmRecords.h"
#include "LabelTable.h"

#include <vector>

struct asmModule {
    asmDSection* dsecList = nullptr;
    asmDSection* currentSection = nullptr;
    int currentAddress = 0;
    std::vector<int> orgSize;  // bytes collected per ORG group; grows with the groups opened
    int currOrgIndex = 0;
    int currentLevel = 1;
    int currentCol = 7;
    asmSymtab labelSymtab;
};

extern asmModule topModule;

// Start state: no sections, empty label table, address 0, ORG index 0, level 1, column 7.
void initModule(asmModule& module);
