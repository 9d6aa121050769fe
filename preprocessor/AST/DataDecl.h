#pragma once
// DataDecl: one declared variable symbol: a SET symbol (A, B, C) with its
// element storage, or a macro parameter (S) with its bound value; frames are
// saved and restored with pushStack/popStack.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "preprocessor/AST/Data.h"

namespace tavix::preprocessor {

class LitExpression;
class MacroParamValue;
class Node;

enum DataDeclType : int32_t {
    DATA_DECL_NONE = 0,
    DATA_DECL_A = 1,
    DATA_DECL_B = 2,
    DATA_DECL_C = 3,
    DATA_DECL_S = 4,
};

class DataDecl {
public:
    DataDecl(DataDeclType type, const std::string& name, LitExpression* dim, MacroParamValue* initValue);

    DataDeclType getType() const { return Type; }
    const std::string& getName() const { return Name; }
    LitExpression* getDim() const { return Dim; }
    void setDim(LitExpression* dim) { Dim = dim; }
    MacroParamValue* getInitValue() const { return InitValue; }
    void setInitValue(MacroParamValue* value) { InitValue = value; }
    MacroParamValue* getArgValue() const { return ArgValue; }
    void setArgValue(MacroParamValue* value) { ArgValue = value; }
    // A macro call's value: the one bound before is freed (each frame holds
    // a copy of its own).
    void bindArgValue(MacroParamValue* value);
    MacroParamValue* getDataValue() const { return DataValue; }
    void setDataValue(MacroParamValue* value) { DataValue = value; }
    uint64_t getDimSize() const { return DimSize; }
    void setDimSize(uint64_t size) { DimSize = size; }
    void setStorage(DataStorage* storage) { Storage = storage; }
    // Storage of `count` default elements for a new frame: the storage of
    // the frame released last when there is one (a macro called again and
    // again does not allocate its frames anew).
    DataStorage* newStorage(uint64_t count);

    bool isAllocated() const { return Storage != nullptr; }
    // Every element of the current frame back to the Data defaults.
    void initialize();
    // Items of the bound value's sublist; 0 without a bound value.
    size_t getDataValueSize() const;

    // The element a reference with these subscripts denotes (none when out
    // of range); for a parameter a new Data holding the selected text.
    Data* loadData(DataVec* subscripts);
    // A parameter's value for a reference with these subscripts, into `value`.
    void loadParameterValue(const DataVec& subscripts, Data& value) const;
    // Element by 1-based number in `index->AData`.
    Data* loadData(Data* index);
    // Element by 0-based index.
    Data* loadData(int index);
    // The first element.
    Data* loadData();

    // Most elements one frame of a SET symbol may hold.
    static constexpr uint64_t MAX_ELEMENTS = 1000000;
    // The element a SET stores into, by 1-based number: above the element
    // count the storage grows with default elements and the dimension size
    // follows. None below 1, without storage, for a parameter, or above
    // MAX_ELEMENTS (error report at `where`).
    Data* loadDataForStore(int64_t number, Node* where = nullptr);
    // Elements attached to the current frame; 0 without storage.
    size_t getStorageSize() const { return Storage != nullptr ? Storage->size() : 0; }
    // Saved frames.
    size_t getFrameDepth() const { return StorageStack.size(); }
    // Releases the current frame's elements and frees its bound value; the
    // declaration then has neither.
    void releaseFrame();

    // Saves the current frame (storage, bound value and dimension size) and
    // clears it.
    void pushStack();
    // Restores the frame saved last.
    void popStack();

    // Same kind and name, copies of the dimension and the default; no frame.
    DataDecl* clone();

private:
    DataDeclType Type;
    std::string Name;
    LitExpression* Dim;
    MacroParamValue* InitValue;
    MacroParamValue* ArgValue;
    DataStorage* Storage;
    MacroParamValue* DataValue;
    // Frees a storage with its elements.
    struct FreeStorage {
        void operator()(DataStorage* storage) const;
    };
    // The storage of the frame released last, kept for the next frame.
    std::unique_ptr<DataStorage, FreeStorage> SpareStorage;
    std::vector<DataStorage*> StorageStack;
    std::vector<MacroParamValue*> ParamValueStack;
    std::vector<uint64_t> DimSizeStack;
    uint64_t DimSize;
};

typedef std::vector<DataDecl*> DataDeclList;

} // namespace tavix::preprocessor
