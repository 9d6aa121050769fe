#include "preprocessor/AST/ASTError.h"

#include <iostream>

#include "preprocessor/Resource/ErrorInformationPool.h"

namespace tavix {

void reportASTError(const std::string& message) {
    std::cerr << message << std::endl;
    ErrorInformationPool::GetInstance()->AddErrorInformation(ErrorInformation(message, -1, "", 0, 0, 0, 0));
}

} // namespace tavix
