#pragma once
// DeclInstruction: GBLA GBLB GBLC LCLA LCLB LCLC with their items.

#include <string>
#include <vector>

#include "preprocessor/AST/IdentExpression.h"
#include "preprocessor/AST/Instruction.h"
#include "preprocessor/AST/LitExpression.h"

namespace tavix::preprocessor {

enum DeclInstType : int32_t {
    DECL_TYPE_NONE = 0,
    DECL_TYPE_GBLA = 1,
    DECL_TYPE_GBLB = 2,
    DECL_TYPE_GBLC = 3,
    DECL_TYPE_LCLA = 4,
    DECL_TYPE_LCLB = 5,
    DECL_TYPE_LCLC = 6,
};

// One declared symbol with its optional dimension.
class DeclareItem : public Node {
public:
    DeclareItem(Node* position, const std::string& name, LitExpression* dimension);

    const std::string& getName() const { return Name; }
    LitExpression* getDimension() const { return Dimension; }

private:
    std::string Name;
    LitExpression* Dimension;
};

typedef std::vector<DeclareItem*> DeclItemList;
typedef DeclItemList::iterator DeclItemListIt;

class DeclInstruction : public Instruction {
public:
    DeclInstruction(Node* position, DeclInstType type, IdentSeqExpression* label, DeclItemList* itemList);

    DeclInstType getType() const { return DeclKind; }
    IdentSeqExpression* getLabel() const { return Label; }

    size_t getItemListSize() const;
    // Without a list: "Null Reference" report and an empty range.
    DeclItemListIt getItemListBegin();
    DeclItemListIt getItemListEnd();

private:
    DeclInstType DeclKind;
    IdentSeqExpression* Label;
    DeclItemList* ItemList;
};

} // namespace tavix::preprocessor
