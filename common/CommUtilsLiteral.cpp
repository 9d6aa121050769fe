// The literal slot between the assembler's scanner and parser, and unique names.
#include "common/CommUtils.h"

#include <cstdio>

#include "common/CommFatal.h"

namespace tavix {

std::string CommUtils::LiteralName;

void CommUtils::setLiteralName(std::string str)
{
    if (!LiteralName.empty()) {
        detail::commFatal("tavixa: literal name already set");
    }
    LiteralName = std::move(str);
}

std::string CommUtils::getLiteralName()
{
    if (LiteralName.empty()) {
        detail::commFatal("tavixa: literal name not set");
    }
    std::string text = std::move(LiteralName);
    LiteralName.clear();
    return text;
}

void CommUtils::clearLiteralName()
{
    LiteralName.clear();
}

namespace {
int32_t uniqueCounter = 0;
char uniqueText[1024];
} // namespace

const char* CommUtils::getUniqueName(const std::string& name)
{
    std::snprintf(uniqueText, sizeof uniqueText, ".%s#%d", name.c_str(), static_cast<int>(uniqueCounter));
    // Wraps from the largest value to the smallest instead of overflowing.
    uniqueCounter = static_cast<int32_t>(static_cast<uint32_t>(uniqueCounter) + 1u);
    return uniqueText;
}

} // namespace tavix
