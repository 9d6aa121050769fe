# Scanner and grammar of intermediate sources for bookgen.
#
# include(${CMAKE_SOURCE_DIR}/tools/bookgen/BookgenGrammar.cmake) generates, into the
# including directory's build tree:
#   BOOKGEN_GRAMMAR_SOURCES      the generated scanner and parser sources, to compile
#                                with the records (AsmRecords.h) and topModule (AsmModule.h)
#   BOOKGEN_GRAMMAR_INCLUDE_DIR  the directory of the generated BookgenParser.hh (yyparse,
#                                bookgen_init_parser, the token numbers); add it with
#                                ${CMAKE_SOURCE_DIR} to the include directories
# Both are set in the including scope; each including directory generates its own copy.
find_package(FLEX 2.6 REQUIRED)
find_package(BISON 3.8 REQUIRED)

set(BOOKGEN_GRAMMAR_INCLUDE_DIR ${CMAKE_CURRENT_BINARY_DIR}/bookgen_grammar)
file(MAKE_DIRECTORY ${BOOKGEN_GRAMMAR_INCLUDE_DIR})
bison_target(BookgenParser ${CMAKE_SOURCE_DIR}/tools/bookgen/BookgenParser.yy
  ${BOOKGEN_GRAMMAR_INCLUDE_DIR}/BookgenParser.cpp
  DEFINES_FILE ${BOOKGEN_GRAMMAR_INCLUDE_DIR}/BookgenParser.hh
  COMPILE_FLAGS "-Wall")
flex_target(BookgenScanner ${CMAKE_SOURCE_DIR}/tools/bookgen/BookgenScanner.l
  ${BOOKGEN_GRAMMAR_INCLUDE_DIR}/BookgenScanner.cpp)
add_flex_bison_dependency(BookgenScanner BookgenParser)

set(BOOKGEN_GRAMMAR_SOURCES ${BISON_BookgenParser_OUTPUTS} ${FLEX_BookgenScanner_OUTPUTS})
set_source_files_properties(${BOOKGEN_GRAMMAR_SOURCES}
  PROPERTIES COMPILE_OPTIONS "-Wno-unused;-Wno-sign-compare;-Wno-unused-parameter;-Wno-implicit-fallthrough;-Wno-unused-function")
