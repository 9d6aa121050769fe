/*
 * Tells whether a name is already taken, by lookups in constant tables and a test of its spelling.
 * The three tests are independent and each covers only its own group, so a caller has to ask them
 * all, as functionNameFault does. Comparison is exact and case-sensitive: "int" is a keyword,
 * "Int" is not.
 */
#include "ReservedNames.h"

#include <algorithm>
#include <iterator>

namespace tavix::ifgen {

namespace {

// C (up to C23) and C++ (up to C++20), alternative operator spellings included.
constexpr std::string_view kKeywords[] = {
    "_Alignas", "_Alignof", "_Atomic", "_BitInt", "_Bool", "_Complex", "_Decimal128", "_Decimal32", "_Decimal64",
    "_Generic", "_Imaginary", "_Noreturn", "_Static_assert", "_Thread_local", "alignas", "alignof", "and", "and_eq",
    "asm", "auto", "bitand", "bitor", "bool", "break", "case", "catch", "char", "char16_t", "char32_t", "char8_t",
    "class", "co_await", "co_return", "co_yield", "compl", "concept", "const", "const_cast", "consteval", "constexpr",
    "constinit", "continue", "decltype", "default", "delete", "do", "double", "dynamic_cast", "else", "enum",
    "explicit", "export", "extern", "false", "float", "for", "friend", "goto", "if", "inline", "int", "long",
    "mutable", "namespace", "new", "noexcept", "not", "not_eq", "nullptr", "operator", "or", "or_eq", "private",
    "protected", "public", "register", "reinterpret_cast", "requires", "restrict", "return", "short", "signed",
    "sizeof", "static", "static_assert", "static_cast", "struct", "switch", "template", "this", "thread_local",
    "throw", "true", "try", "typedef", "typeid", "typename", "typeof", "typeof_unqual", "union", "unsigned", "using",
    "virtual", "void", "volatile", "wchar_t", "while", "xor", "xor_eq"};

// binary_search misses words in an unsorted table, so a keyword added out of place fails to
// compile. The order is by character code: '_' precedes the small letters, and "char16_t" comes
// before "char8_t".
static_assert(std::is_sorted(std::begin(kKeywords), std::end(kKeywords)));

// What every generated file declares (its fixed header and the run-time count function).
constexpr std::string_view kDeclared[] = {"TAVIX_VM_ENTRY", "marl_call_parm_get", "tavix_param"};

} // namespace

bool isKeyword(std::string_view name) {
    return std::binary_search(std::begin(kKeywords), std::end(kKeywords), name);
}

bool isReservedToImplementation(std::string_view name) {
    // "a_b" passes; "_a" and "a__b" do not.
    return name.starts_with('_') || name.find("__") != std::string_view::npos;
}

bool isDeclaredByEntrySource(std::string_view name) {
    // A linear search, so kDeclared needs no particular order.
    return std::find(std::begin(kDeclared), std::end(kDeclared), name) != std::end(kDeclared);
}

} // namespace tavix::ifgen
