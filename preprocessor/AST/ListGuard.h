#pragma once
// Begin and end of an optional list: an absent list is reported as
// "Null Reference" and gives an empty range.

#include <vector>

#include "preprocessor/AST/ASTError.h"

namespace tavix::preprocessor {

template <typename T>
std::vector<T>& emptyList() {
    static std::vector<T> empty;
    return empty;
}

template <typename T>
typename std::vector<T>::iterator guardedBegin(std::vector<T>* list) {
    if (list == nullptr) {
        reportASTError("Null Reference");
        return emptyList<T>().begin();
    }
    return list->begin();
}

template <typename T>
typename std::vector<T>::iterator guardedEnd(std::vector<T>* list) {
    if (list == nullptr) {
        reportASTError("Null Reference");
        return emptyList<T>().end();
    }
    return list->end();
}

} // namespace tavix::preprocessor
