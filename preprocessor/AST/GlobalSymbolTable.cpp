/*
 * Keeps one list for the whole process, created at first access; asking for its size does not
 * create it.
 */
#include "preprocessor/AST/GlobalSymbolTable.h"

namespace tavix::preprocessor {

DataDeclList* GlobalSymbolTable::GlobalDataList = nullptr;

DataDeclList& GlobalSymbolTable::getGlobalDataList() {
    if (GlobalDataList == nullptr) GlobalDataList = new DataDeclList();
    return *GlobalDataList;
}

size_t GlobalSymbolTable::getGlobalDataListSize() { return GlobalDataList != nullptr ? GlobalDataList->size() : 0; }

} // namespace tavix::preprocessor
