// The process-wide information pools.
#include "preprocessor/Resource/CopybookMacroInformationPool.h"
#include "preprocessor/Resource/ErrorInformationPool.h"
#include "preprocessor/Resource/ExecInformationPool.h"

namespace tavix::preprocessor {

// The function-local static is initialized once, on the first call, even when threads race to make
// it, and later calls return the same pointer. Nothing here deletes the pool, so it stays usable
// while other statics are destroyed at exit.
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

// Joins ten fields of the record, so two records share a key only when all ten agree.
std::string CopybookMacroInformationPool::keyOf(const CopybookMacroInformation& record)
{
    // A NUL keeps neighbouring fields apart: name "AB" with parent "C" and name "A" with parent
    // "BC" would otherwise give the same text.
    const char separator = '\0';
    return std::to_string(record.GetType()) + separator + record.GetName() + separator + record.GetParentName() +
           separator + record.GetPath() + separator + std::to_string(record.GetErrorCode()) + separator +
           record.GetErrorFilename() + separator + std::to_string(record.GetBeginLineNum()) + separator +
           std::to_string(record.GetBeginColNum()) + separator + std::to_string(record.GetEndLineNum()) + separator +
           std::to_string(record.GetEndColNum());
}

std::string CopybookMacroInformation::GetTypeString() const
{
    switch (type_) {
    case COPYBOOK:
        return "COPYBOOK";
    case MACRO:
        return "MACRO";
    }
    // Reached only by a type value outside the two cases.
    return "";
}

} // namespace tavix::preprocessor
