/*
 * Keeps the source location of tree nodes and formats it as text. Each file name is stored once in
 * a set that lasts as long as the process, so a node holds only a pointer and copying a location
 * copies no string.
 */
#include "vaded/AST/Node.h"

#include <charconv>
#include <set>
#include <utility>

#include "vaded/Codegen/Visitor.h"

namespace tavix_vaded {

const std::string& sharedFileName(const std::string& name)
{
    static std::set<std::string, std::less<>> names;
    static const std::string* last = nullptr;
    // The same name twice in a row skips the set lookup. Inserting into a std::set does not move
    // its other elements, so pointers handed out earlier stay valid.
    if (last == nullptr || *last != name) {
        last = &*names.insert(name).first;
    }
    return *last;
}

namespace {

const std::string* noFileName()
{
    static const std::string* const empty = &sharedFileName(std::string());
    return empty;
}

} // namespace

Node::Node() : file_name_(&sharedFileName("empty")) {}

Node::Node(const std::string& fileName, uint32_t bl, uint32_t bc, uint32_t el, uint32_t ec)
    : Node(&sharedFileName(fileName), bl, bc, el, ec)
{
}

// An end of 15 is kept as 14. The test for 0 stops the subtraction from wrapping round to the
// largest uint32_t.
Node::Node(const std::string* sharedName, uint32_t bl, uint32_t bc, uint32_t el, uint32_t ec)
    : file_name_(sharedName != nullptr ? sharedName : noFileName()), start_row_(bl), start_col_(bc), end_row_(el),
      end_col_(ec == 0 ? 0 : ec - 1)
{
}

// The file name pointer has no default value; SetNode sets it on both of its paths.
Node::Node(Node* node)
{
    SetNode(node);
}

void Node::SetNode(Node* node)
{
    if (node == nullptr) {
        file_name_ = noFileName();
        start_row_ = start_col_ = end_row_ = end_col_ = 0;
        return;
    }
    file_name_ = node->file_name_;
    start_row_ = node->start_row_;
    start_col_ = node->start_col_;
    end_row_ = node->end_row_;
    end_col_ = node->end_col_;
}

std::string Node::GetLocString() const
{
    // "(bl.bc-el.ec)": four numbers of up to 10 digits and five marks.
    char text[4 * 10 + 5];
    char* out = text;
    const std::pair<char, uint32_t> parts[] = {{'(', start_row_}, {'.', start_col_}, {'-', end_row_}, {'.', end_col_}};
    for (const auto& [before, number] : parts) {
        *out++ = before;
        // A uint32_t has at most 10 digits, so the conversion always fits and its error code is
        // not looked at.
        out = std::to_chars(out, out + 10, number).ptr;
    }
    *out++ = ')';
    return std::string(text, out);
}

std::string Node::GetLocDebug() const
{
    const auto slash = file_name_->rfind('/');
    const std::string base = slash == std::string::npos ? *file_name_ : file_name_->substr(slash + 1);
    return "[" + base + ":" + std::to_string(start_row_) + "]";
}

// Not virtual: a call through a Node pointer visits a plain Node, whatever class the object has.
void Node::accept(Visitor* v)
{
    v->visit(this);
}

} // namespace tavix_vaded
