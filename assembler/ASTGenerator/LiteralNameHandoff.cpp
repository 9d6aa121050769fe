#include "assembler/ASTGenerator/LiteralNameHandoff.h"

#include "common/CommUtils.h"

namespace tavix::assembler {

namespace {
bool handedOver = false; // the slot holds a text the grammar has not taken yet
} // namespace

void handOverLiteralName(const std::string& text)
{
    if (handedOver) {
        CommUtils::clearLiteralName();
    }
    CommUtils::setLiteralName(text);
    handedOver = true;
}

std::optional<std::string> takeLiteralName()
{
    if (!handedOver) {
        return std::nullopt;
    }
    handedOver = false;
    return CommUtils::getLiteralName();
}

void discardLiteralName()
{
    CommUtils::clearLiteralName();
    handedOver = false;
}

} // namespace tavix::assembler
