/*
 * Gives declared symbols their storage and values. interpret pushes a frame and unload pops it, so
 * the two must be paired for each nesting level; interpretGlobal works on the frame that is there.
 * System variables are recognised by name and filled from the IPPCB, the clock or a constant, and
 * other declarations go through allocateStorage, which binds a parameter's text or sets up the
 * elements of a SET symbol. Errors in a dimension go to standard error and the error pool.
 */
#include "preprocessor/Interpreter/IPData.h"

#include <cstdint>
#include <ctime>
#include <iostream>
#include <string>
#include <string_view>

#include "preprocessor/AST/Data.h"
#include "preprocessor/AST/DataDecl.h"
#include "preprocessor/AST/LitExpression.h"
#include "preprocessor/AST/MacroParamValue.h"
#include "preprocessor/Interpreter/IPExpr.h"
#include "preprocessor/Interpreter/IPPCB.h"
#include "preprocessor/Resource/ErrorInformationPool.h"

namespace tavix::preprocessor {

namespace {

// The clock as local time. Converted again only when the second changed:
// every macro call asks for it, and the conversion is costly.
std::tm localNow() {
    // No normal clock reading equals -1, so the first call converts.
    static std::time_t converted = -1;
    static std::tm parts{};
    const std::time_t now = std::time(nullptr);
    if (now != converted) {
        localtime_r(&now, &parts);
        converted = now;
    }
    return parts;
}

// Appends the last `width` decimal digits of a value from 0, zero-padded.
void appendDigits(std::string& text, int value, int width) {
    // Room for four digits, so width must not exceed 4.
    char digits[4];
    for (int i = width - 1; i >= 0; --i) {
        // Filled from the right: 7 with width 2 stores '7', then '0', and gives "07". Higher
        // digits that do not fit are dropped.
        digits[i] = static_cast<char>('0' + value % 10);
        value /= 10;
    }
    text.append(digits, static_cast<size_t>(width));
}

// "HH.MM"
std::string timeText() {
    std::tm now = localNow();
    std::string text;
    appendDigits(text, now.tm_hour % 100, 2);
    text += '.';
    appendDigits(text, now.tm_min % 100, 2);
    return text;
}

// "MM/DD/YY"
std::string dateText() {
    std::tm now = localNow();
    std::string text;
    // tm_mon counts from 0, so January needs the 1 added.
    appendDigits(text, (now.tm_mon + 1) % 100, 2);
    text += '/';
    appendDigits(text, now.tm_mday % 100, 2);
    text += '/';
    // tm_year counts from 1900: 124 becomes 2024, and the remainder by 100 leaves "24".
    appendDigits(text, (now.tm_year + 1900) % 100, 2);
    return text;
}

// "YYYYMMDD"
std::string dateTextLong() {
    std::tm now = localNow();
    std::string text;
    appendDigits(text, (now.tm_year + 1900) % 10000, 4);
    appendDigits(text, (now.tm_mon + 1) % 100, 2);
    appendDigits(text, now.tm_mday % 100, 2);
    return text;
}

void reportAt(Node* where, const std::string& message) {
    std::string file = where != nullptr ? where->getFileName() : "";
    uint32_t line = where != nullptr ? where->getBeginLineNo() : 0;
    std::cerr << file << ":" << line << ": " << message << std::endl;
    ErrorInformationPool::GetInstance()->AddErrorInformation(
        ErrorInformation(message, -1, file, line, where != nullptr ? where->getBeginCharPos() : 0,
                         where != nullptr ? where->getEndLineNo() : 0, where != nullptr ? where->getEndCharPos() : 0));
}

// Element count of a SET symbol's frame: 1 without a dimension; a
// dimension outside 1 to the element limit is reported and gives none.
uint64_t elementCount(DataDecl* decl) {
    LitExpression* dim = decl->getDim();
    if (dim == nullptr) return 1;
    IPExpr evaluator;
    // The same evaluator must do both steps, because convertA reads the category that evaluate
    // left in it.
    Data value = evaluator.evaluate(static_cast<Expression*>(dim));
    value = evaluator.convertA(value);
    if (value.AData < 1 || static_cast<uint64_t>(value.AData) > DataDecl::MAX_ELEMENTS) {
        reportAt(dim, "dimension of " + decl->getName() + " must be from 1 to " +
                          std::to_string(DataDecl::MAX_ELEMENTS) + " (" + dim->getData() + ")");
        return 0;
    }
    return static_cast<uint64_t>(value.AData);
}

// Makes storage only when there is none, so an existing frame keeps its other elements. If
// loadData yields no element, the value is dropped.
void storeFirst(DataDecl* decl, const Data& value) {
    if (!decl->isAllocated()) IPData::allocateStorage(decl);
    if (Data* element = decl->loadData()) element->store(value);
}

Data charValue(const std::string& text) {
    Data value;
    value.CData = text;
    return value;
}

Data arithValue(int32_t number) {
    Data value;
    value.AData = number;
    return value;
}

} // namespace

void IPData::interpret(DataDecl* decl) {
    if (decl == nullptr) return;
    // Comes before any store, so that the value of the enclosing level is put aside and not
    // overwritten.
    decl->pushStack();
    // Views compare lengths first: most names differ there.
    const std::string_view name = decl->getName();
    IPPCB* pcb = IPPCB::getPCB();
    if (name == "&SYSECT") {
        storeFirst(decl, charValue(pcb->getSYSECT()));
    } else if (name == "&SYSLOC") {
        storeFirst(decl, charValue(pcb->getSYSLOC()));
    } else if (name == "&SYSTIME") {
        storeFirst(decl, charValue(timeText()));
    } else if (name == "&SYSNDX") {
        storeFirst(decl, charValue(pcb->getSYSNDX()));
    } else if (name == "&SYSNEST") {
        // The nesting depth is stored as a number, while &SYSNDX above is stored as text.
        storeFirst(decl, arithValue(pcb->getSYSNEST()));
    } else if (name == "&SYSMAC" && decl->getType() != DATA_DECL_S) {
        // One element per nesting level, the newest first, "OPEN CODE" last.
        const int32_t nest = pcb->getSYSNEST() < 0 ? 0 : pcb->getSYSNEST();
        if (!decl->isAllocated()) allocateStorage(decl);
        // Level i goes to element i + 1, as elements count from 1: a nesting of 2 fills elements 1
        // to 3. IPExpr::load makes the matching shift when it reads.
        for (int32_t i = 0; i <= nest; ++i)
            if (Data* element = decl->loadDataForStore(int64_t{i} + 1)) element->store(charValue(pcb->getSYSMAC(i)));
    } else {
        allocateStorage(decl);
    }
}

void IPData::interpretGlobal(DataDecl* decl) {
    if (decl == nullptr) return;
    if (!decl->isAllocated()) allocateStorage(decl);
    const std::string_view name = decl->getName();
    if (name == "&SYSDATC") {
        storeFirst(decl, charValue(dateTextLong()));
    } else if (name == "&SYSDATE") {
        storeFirst(decl, charValue(dateText()));
    } else if (name == "&SYSSPLV") {
        storeFirst(decl, arithValue(1));
    }
}

void IPData::allocateStorage(DataDecl* decl) {
    if (decl == nullptr) return;
    if (decl->getType() == DATA_DECL_S) {
        MacroParamValue* bound = nullptr;
        // The call's argument wins over the declared default, and an empty value stands in when
        // neither exists. Both are cloned, so the binding has an object of its own.
        if (decl->getArgValue() != nullptr)
            bound = decl->getArgValue()->getClone();
        else if (decl->getInitValue() != nullptr)
            bound = decl->getInitValue()->getClone();
        if (bound == nullptr) bound = new MacroParamValue(nullptr, "");
        decl->setDataValue(bound);
        return;
    }
    uint64_t count = elementCount(decl);
    // Existing storage is reused: a dimension sets the size again, then the elements are reset.
    // Only a frame without storage gets a new block.
    if (decl->isAllocated()) {
        if (decl->getDim() != nullptr) decl->setDimSize(count);
        // Reset: every element of the frame back to the defaults.
        for (size_t i = 0; i < decl->getStorageSize(); ++i) decl->loadData(static_cast<int>(i))->initialize();
        return;
    }
    decl->setDimSize(count);
    decl->setStorage(decl->newStorage(count));
}

void IPData::unload(DataDecl* decl) {
    if (decl == nullptr) return;
    // A declaration without a saved frame keeps its only one.
    if (decl->getFrameDepth() == 0) return;
    // Must precede popStack, after which the declaration refers to the previous frame.
    decl->releaseFrame();
    decl->popStack();
}

} // namespace tavix::preprocessor
