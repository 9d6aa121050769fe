// The process-wide information pools.
#include "preprocessor/Resource/CopybookMacroInformationPool.h"
#include "preprocessor/Resource/ErrorInformationPool.h"
#include "preprocessor/Resource/ExecInformationPool.h"

namespace tavix {

ErrorInformationPool* ErrorInformationPool::GetInstance()
{
    static ErrorInformationPool* pool = new ErrorInformationPool();
    return pool;
}

ExecInformationPool* ExecInformationPool::GetInstance()
{
    static ExecInformationPool* pool = new ExecInformationPool();
    return pool;
}

CopybookMacroInformationPool* CopybookMacroInformationPool::GetInstance()
{
    static CopybookMacroInformationPool* pool = new CopybookMacroInformationPool();
    return pool;
}

std::string CopybookMacroInformation::GetTypeString() const
{
    switch (type_) {
    case COPYBOOK:
        return "COPYBOOK";
    case MACRO:
        return "MACRO";
    }
    return "";
}

} // namespace tavix
