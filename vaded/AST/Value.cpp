/*
 * Writes a scanned value in its text form and dispatches it to the visitor.
 */
#include "vaded/AST/Value.h"

#include <iterator>

#include "vaded/Codegen/Visitor.h"

namespace tavix_vaded {

const char* Value::TypeName(ValueType type)
{
    static const char* const names[] = {"SYMBOL",  "STRING",  "DECIMAL",          "HEXADECIMAL", "BINARY",
                                        "CHARACTER", "GRAPHIC", "LOCATION_COUNTER", "OPERATOR"};
    const auto index = static_cast<unsigned>(type);
    // A negative type turns large in the unsigned cast, so one test catches both ends and gives an
    // empty name.
    return index < std::size(names) ? names[index] : "";
}

std::string Value::toString()
{
    return std::string("<VALUE TYPE=\"") + TypeName(type_) + "\" LOC=\"" + GetLocString() + "\">" + data_ + "</VALUE>";
}

void Value::accept(Visitor* v)
{
    v->visit(this);
}

} // namespace tavix_vaded
