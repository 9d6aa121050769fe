/*
 * Defines the shared topModule and resets a module's fields; the DSECT pointer is dropped without
 * releasing its records.
 */
#include "AsmModule.h"

asmModule topModule;

void initModule(asmModule& module)
{
    module.dsecList = nullptr;
    module.currentSection = nullptr;
    module.currentAddress = 0;
    module.orgSize.clear();
    module.currOrgIndex = 0;
    module.currentLevel = 1;
    module.currentCol = 7;
    initSymtab(module.labelSymtab);
}
