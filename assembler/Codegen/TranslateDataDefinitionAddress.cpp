/*
 * Turns one nominal value of an address or S constant into the bytes of its element. The two
 * translate functions write straight into the caller's buffer and return whether the loader must
 * relocate the field, and for which section; the DC translation gathers these answers into
 * relocation records. References to symbols of other programs take another path: their record goes
 * directly to the generator. When a value is refused, the element keeps the bytes the caller gave
 * it, because every check comes before the first store.
 */
#include "assembler/Codegen/TranslateDataDefinitionAddress.h"

#include <iostream>
#include <string>

#include "assembler/AST/Instruction.h"
#include "assembler/AST/Module.h"
#include "assembler/AST/Section.h"
#include "assembler/AST/SimpleExpression.h"
#include "assembler/Codegen/ASMGenerator.h"
#include "assembler/Codegen/Evaluator.h"
#include "assembler/Codegen/ExternalName.h"
#include "common/CommDef.h"
#include "common/CommUtils.h"
#include "error/TavixErrorHandler.h"

namespace tavix::assembler {

namespace {

// The loader stores an external symbol's address as one 4-byte word.
constexpr size_t externalAddressSize = 4;
// Largest value an S constant accepts.
constexpr int32_t maxBaseDisplacementValue = 0xFFFFFF;
// Range of an explicit displacement and base register of an S constant.
constexpr int64_t maxDisplacement = 4095;
constexpr int64_t maxRegister = 15;

TavixErrorHandler& errors() { return *TavixErrorHandler::getErrorHandler(); }

// The nominal value when it is a plain ordinary symbol; null otherwise.
const SimpleExpression* ordinarySymbol(const Expression* value) {
    const SimpleExpression* term = asSimpleExpression(value);
    return term != nullptr && term->getSimpleType() == SimpleExpression::ORDINARY_SYMBOL ? term : nullptr;
}

// The value's low 32 bits, big-endian, right-aligned in the element (as F).
void storeAddress(int64_t value, uint8_t* element, size_t len) {
    CommUtils::convAddr(std::to_string(value).c_str(), len, element);
}

// The base register goes into the high four bits of byte len-2 (len is at least 2).
void storeBaseRegister(int64_t regNo, uint8_t* element, size_t len) {
    // Only the high half of the byte changes, so the top four displacement bits survive: register
    // 12 over 01 23 gives C1 23.
    uint8_t& byte = element[len - 2];
    byte = static_cast<uint8_t>((byte & 0x0F) | ((regNo & 0x0F) << 4));
}

// S constant written as D(B).
void translateExplicitBaseDisplacement(AddressConstantContext& context, const SimpleExpression& term,
                                       uint8_t* element, size_t len) {
    const Instruction& statement = context.statement;
    const int64_t location = statement.getLocationCounterInt();
    const int64_t displacement = context.evaluator.evalAbsoluteExprToInt64(&term, location);
    const int64_t regNo = context.evaluator.evalAbsoluteExprToInt64(term.getSubExpr(), location);
    // The register is written to element[len - 2], which for a 1-byte element would lie before its
    // start.
    if (len < 2) {
        errors().pushError(CODEGEN_EXPRESSION_INVALID, &statement,
                           "S-TYPE CONSTANT OF 1 BYTE CANNOT HOLD A BASE REGISTER");
        return;
    }
    if (regNo < 0 || regNo > maxRegister) {
        errors().pushSevere(CODEGEN_INVALID_BASE_REGISTER_NUMBER, &statement, std::to_string(regNo));
        return;
    }
    // A displacement has twelve bits. With 4096 (0x1000) the top bit would fall into the
    // register's half-byte and be overwritten, leaving displacement 0.
    if (displacement < 0 || displacement > maxDisplacement) {
        errors().pushError(CODEGEN_EXPRESSION_INVALID, &statement,
                           "S-TYPE DISPLACEMENT " + std::to_string(displacement) + " OUTSIDE 0..4095");
        return;
    }
    // The address store fills the whole field, so the base register has to be merged in
    // afterwards.
    storeAddress(displacement, element, len);
    storeBaseRegister(regNo, element, len);
}

} // namespace

// A dummy section describes a layout and has no place in the program image, so its offsets must
// not be relocated. A name the module does not know counts as loaded.
bool isLoadedAddress(const Module& module, const std::string& sectionName) {
    const Section* section = module.findSectionByName(sectionName);
    return section == nullptr || section->getSectionType() != SECTION_DUMMY;
}

ElementRelocation translateAddressElement(AddressConstantContext& context, const Expression* value,
                                          const Instruction& elementStatement, uint8_t* element, size_t len) {
    ElementRelocation relocation;
    const SimpleExpression* symbol = ordinarySymbol(value);
    // A lone symbol without a label in this module is taken as defined in another program.
    if (symbol != nullptr && context.module.findInstructionByLabel(symbol->getSimpleString()) == nullptr) {
        const std::string name = symbol->getSimpleString();
        if (!checkExternalName(name, &context.statement)) {
            return relocation;
        }
        if (len < externalAddressSize) {
            errors().pushError(CODEGEN_EXPRESSION_INVALID, &context.statement,
                               "EXTERNAL SYMBOL " + name + " NEEDS A 4-BYTE FIELD, FIELD HAS " +
                                   std::to_string(len));
            return relocation;
        }
        // The loader fills the element's low-order word, where a value of the field lies.
        const int64_t wordLocation =
            elementStatement.getLocationCounterInt() + static_cast<int64_t>(len - externalAddressSize);
        // An 8-byte element at 0x200 gets its record at 0x204; a 4-byte element gets it at its own
        // location.
        context.generator.addExternalSymbolRecord(
            new ExternalSymbolRecord(name, wordLocation, static_cast<int64_t>(externalAddressSize)));
        // The external record alone makes the loader store the address, so no relocation is
        // reported.
        return relocation;
    }
    int8_t relocCnt = 0;
    std::string sectionName;
    // The element's own statement copy is passed, because its location gives the value of "*":
    // 3A(*) at 0x100 yields 0x100, 0x104 and 0x108.
    const int64_t address = context.evaluator.evalRelocExprToInt(value, relocCnt, sectionName, &elementStatement);
    storeAddress(address, element, len);
    relocation.relocatable = relocCnt == 1 && isLoadedAddress(context.module, sectionName);
    relocation.sectionName = sectionName;
    return relocation;
}

// An explicit D(B) is stored as written, an absolute value is stored without a register, and a
// relocatable address is split into a base register and a displacement.
ElementRelocation translateBaseDisplacementElement(AddressConstantContext& context, const Expression* value,
                                                   uint8_t* element, size_t len) {
    ElementRelocation relocation;
    const Instruction& statement = context.statement;
    const SimpleExpression* symbol = ordinarySymbol(value);
    // Unlike in an address constant, an unknown symbol is an error here: a base and displacement
    // can only be worked out for a location in this module.
    if (symbol != nullptr && context.module.findInstructionByLabel(symbol->getSimpleString()) == nullptr) {
        errors().pushError(CODEGEN_SYMBOL_NOT_FOUND, &statement, symbol->getSimpleString());
        return relocation;
    }
    const SimpleExpression* term = asSimpleExpression(value);
    if (term != nullptr && term->getSubExpr() != nullptr) {
        translateExplicitBaseDisplacement(context, *term, element, len);
        return relocation;
    }

    int8_t relocCnt = 0;
    std::string sectionName;
    const int64_t address = context.evaluator.evalRelocExprToInt(value, relocCnt, sectionName, &statement);
    // The limit is tested on the low 32 bits read as a signed number.
    const auto address32 = static_cast<int32_t>(static_cast<uint32_t>(address));
    if (address32 > maxBaseDisplacementValue) {
        std::cout << "TAVIX: S-TYPE DATA VALUE: " << address32 << std::endl;
        errors().pushError(CODEGEN_EXPRESSION_INVALID, &statement,
                           "S-TYPE DATA VALUE " + std::to_string(address32) + " ABOVE X'FFFFFF'");
        return relocation;
    }
    if (relocCnt != 1) {
        storeAddress(address, element, len);
        return relocation;
    }
    // One byte has no room for a base register, so the low eight bits of the address are stored
    // and the field is reported for relocation instead.
    if (len == 1) {
        element[0] = static_cast<uint8_t>(address & 0xFF);
        relocation.relocatable = isLoadedAddress(context.module, sectionName);
        relocation.sectionName = sectionName;
        return relocation;
    }
    Section* section = context.module.findSectionByName(sectionName);
    if (section == nullptr) {
        errors().pushSevere(CODEGEN_BASE_REGISTER_NOT_SET, &statement, sectionName);
        return relocation;
    }
    // With a base of 0x1000 in register 12, address 0x1234 becomes displacement 0x234 and the
    // bytes C2 34. The distance from the base stays the same wherever the program is loaded, so
    // the result reports no relocation.
    const Section::BaseChoice base = section->findBase(address, &statement);
    storeAddress(address - base.start, element, len);
    storeBaseRegister(base.regNo, element, len);
    return relocation;
}

} // namespace tavix::assembler
