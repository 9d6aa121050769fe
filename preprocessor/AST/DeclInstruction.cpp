/*
 * Builds the nodes for declaration statements and their items, keeping the pointers it is given.
 * The label also goes to the Instruction base, which copies its text.
 */
#include "preprocessor/AST/DeclInstruction.h"

#include "preprocessor/AST/ListGuard.h"

namespace tavix::preprocessor {

DeclareItem::DeclareItem(Node* position, const std::string& name, LitExpression* dimension)
    : Node(position), Name(name), Dimension(dimension) {}

DeclInstruction::DeclInstruction(Node* position, DeclInstType type, IdentSeqExpression* label,
                                 DeclItemList* itemList)
    : Instruction(position, INST_TYPE_DECL, label), DeclKind(type), Label(label), ItemList(itemList) {}

// Gives 0 silently for a missing list, whereas the iterators below report it.
size_t DeclInstruction::getItemListSize() const { return ItemList != nullptr ? ItemList->size() : 0; }

DeclItemListIt DeclInstruction::getItemListBegin() { return guardedBegin(ItemList); }

DeclItemListIt DeclInstruction::getItemListEnd() { return guardedEnd(ItemList); }

} // namespace tavix::preprocessor
