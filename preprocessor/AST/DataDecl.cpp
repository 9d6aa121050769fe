/*
 * Holds a variable symbol's current frame and moves frames on and off three parallel stacks. A new
 * frame starts with pushStack, then newStorage and setStorage attach its elements; at its end
 * releaseFrame goes before popStack. Reads return none outside the existing elements, while
 * loadDataForStore grows the storage. Element pointers refer into the frame, and releaseFrame may
 * keep those elements for reuse, so a pointer must not outlive its frame.
 */
#include "preprocessor/AST/DataDecl.h"

#include <iostream>

#include "preprocessor/AST/ASTError.h"
#include "preprocessor/AST/LitExpression.h"
#include "preprocessor/AST/MacroParamValue.h"
#include "preprocessor/AST/Node.h"
#include "preprocessor/Resource/ErrorInformationPool.h"

namespace tavix::preprocessor {

// DimSize starts at 1, so a symbol without a dimension has one element once storage is attached.
DataDecl::DataDecl(DataDeclType type, const std::string& name, LitExpression* dim, MacroParamValue* initValue)
    : Type(type), Name(name), Dim(dim), InitValue(initValue), ArgValue(nullptr), Storage(nullptr),
      DataValue(nullptr), DimSize(1) {}

void DataDecl::initialize() {
    if (Storage == nullptr) return;
    // Both bounds are needed: setDimSize and setStorage work independently, so DimSize can exceed
    // the elements present.
    for (uint64_t i = 0; i < DimSize && i < Storage->size(); ++i)
        if ((*Storage)[i] != nullptr) (*Storage)[i]->initialize();
}

size_t DataDecl::getDataValueSize() const { return DataValue != nullptr ? DataValue->getValueListSize() : 0; }

Data* DataDecl::loadData(DataVec* subscripts) {
    if (subscripts == nullptr) {
        reportASTError("impossible");
        return nullptr;
    }
    switch (Type) {
    case DATA_DECL_A:
    case DATA_DECL_B:
    case DATA_DECL_C:
        if (subscripts->empty()) return loadData();
        // With DimSize 3, subscript 3 gives index 2 and subscript 4 gives none. The test for
        // numbers below 1 comes first, because a negative value cast to unsigned would turn huge.
        if (subscripts->size() == 1) {
            // Element n for 1 <= n <= DimSize; 0 and negative numbers are out of range.
            int64_t number = (*subscripts)[0].AData;
            if (number < 1 || static_cast<uint64_t>(number - 1) >= DimSize) return nullptr;
            return loadData(static_cast<int>(number - 1));
        }
        reportASTError("One dimension is allowed for variable symbol");
        return nullptr;
    case DATA_DECL_S: {
        // Unlike the SET symbol cases, which point into Storage, this object belongs to the
        // caller.
        auto* value = new Data();
        loadParameterValue(*subscripts, *value);
        return value;
    }
    default:
        return nullptr;
    }
}

void DataDecl::loadParameterValue(const DataVec& subscripts, Data& value) const {
    // Without a bound value, CData keeps what the caller had in it.
    if (DataValue != nullptr) value.CData = DataValue->toString(subscripts.cbegin(), subscripts.cend());
}

Data* DataDecl::loadData(Data* index) {
    // Refusing numbers below 1 also keeps the subtraction from overflowing at the smallest
    // int32_t.
    if (index == nullptr || index->AData < 1) return nullptr;
    return loadData(index->AData - 1);
}

Data* DataDecl::loadData(int index) {
    if (Storage == nullptr || index < 0 || static_cast<size_t>(index) >= Storage->size()) return nullptr;
    return (*Storage)[index];
}

// The literal 0 selects the int overload, an exact match, over the one taking a Data pointer.
Data* DataDecl::loadData() { return loadData(0); }

Data* DataDecl::loadDataForStore(int64_t number, Node* where) {
    if (Storage == nullptr || number < 1) return nullptr;
    if (Type != DATA_DECL_A && Type != DATA_DECL_B && Type != DATA_DECL_C) return nullptr;
    // Checked before growing, so a huge subscript allocates nothing: 1000000 is accepted, 1000001
    // is reported.
    if (static_cast<uint64_t>(number) > MAX_ELEMENTS) {
        std::string message = Name + "(" + std::to_string(number) + "): SET symbol subscript above the limit of " +
                              std::to_string(MAX_ELEMENTS) + " elements";
        if (where != nullptr) {
            std::cerr << where->getFileName() << ":" << where->getBeginLineNo() << ": " << message << std::endl;
            ErrorInformationPool::GetInstance()->AddErrorInformation(
                ErrorInformation(message, -1, where->getFileName(), where->getBeginLineNo(), where->getBeginCharPos(),
                                 where->getEndLineNo(), where->getEndCharPos()));
        } else {
            reportASTError(message);
        }
        return nullptr;
    }
    const auto count = static_cast<size_t>(number);
    while (Storage->size() < count) Storage->push_back(new Data());
    // DimSize only rises. Storing into element 5 of 3 adds two defaults, makes DimSize 5 and
    // returns index 4; a later store into 2 leaves it at 5.
    if (DimSize < count) DimSize = count;
    return (*Storage)[count - 1];
}

void DataDecl::FreeStorage::operator()(DataStorage* storage) const {
    for (Data* element : *storage) delete element;
    delete storage;
}

DataStorage* DataDecl::newStorage(uint64_t count) {
    // release() hands the spare over, so it cannot serve two frames. A spare of 5 elements asked
    // for 2 loses three and has the other two reset.
    DataStorage* storage = SpareStorage != nullptr ? SpareStorage.release() : new DataStorage();
    while (storage->size() > count) {
        delete storage->back();
        storage->pop_back();
    }
    for (Data* element : *storage) element->initialize();
    storage->reserve(count);
    while (storage->size() < count) storage->push_back(new Data());
    return storage;
}

void DataDecl::releaseFrame() {
    if (Storage != nullptr) {
        // One spare is kept; when nested frames end in a row, the later storages are freed at
        // once.
        if (SpareStorage == nullptr)
            SpareStorage.reset(Storage);
        else
            FreeStorage()(Storage);
        Storage = nullptr;
    }
    freeParamValue(DataValue);
    DataValue = nullptr;
}

void DataDecl::bindArgValue(MacroParamValue* value) {
    // Binding the same value again must not free it, or ArgValue would point to freed memory.
    if (value != ArgValue) freeParamValue(ArgValue);
    ArgValue = value;
}

// The three stacks grow and shrink together, so popStack tests just one of them. DimSize keeps its
// value for the new frame until it is set.
void DataDecl::pushStack() {
    StorageStack.push_back(Storage);
    // The bound value itself is saved: nothing else refers to it.
    ParamValueStack.push_back(DataValue);
    DimSizeStack.push_back(DimSize);
    Storage = nullptr;
    DataValue = nullptr;
}

void DataDecl::popStack() {
    if (StorageStack.empty()) return;
    // The current pointers are overwritten without being freed, which is why releaseFrame has to
    // come first.
    Storage = StorageStack.back();
    DataValue = ParamValueStack.back();
    DimSize = DimSizeStack.back();
    StorageStack.pop_back();
    ParamValueStack.pop_back();
    DimSizeStack.pop_back();
}

DataDecl* DataDecl::clone() {
    return new DataDecl(Type, Name, Dim != nullptr ? Dim->clone() : nullptr,
                        InitValue != nullptr ? InitValue->getClone() : nullptr);
}

} // namespace tavix::preprocessor
