# Operation-name token kinds for the bison grammar.
#
# The operation names are kept once, in common/MachineMnemonics.def,
# common/ExtendedMnemonics.def and common/AssemblerMnemonics.def.  TavixToken.h numbers them
# with the preprocessor; these functions number them the same way for the grammar, so that
# the parser's token kinds equal TavixToken::Kind, which the keyword table returns.
#
#   include(${CMAKE_SOURCE_DIR}/assembler/ASTGenerator/OperationTokens.cmake)
#
#   tavix_read_operation_lists(<prefix>)
#     Sets, in the caller's scope, the lists (in .def order)
#       <prefix>_MACHINE   <prefix>_MACHINE_IN_TABLE     (515 / 231 names)
#       <prefix>_EXTENDED  <prefix>_EXTENDED_IN_TABLE    (118 / 89)
#       <prefix>_ASSEMBLER <prefix>_ASSEMBLER_IN_TABLE   (47 / 42)
#     (*_IN_TABLE: the names the keyword table holds.)
#
#   tavix_operation_tokens(<out_var> [TAG <type>] [WITH_EOF] [FILE <path>])
#     Sets <out_var> to the text of the %token declarations, one a line:
#       %token [<type>] NAME NUMBER
#     machine names 258.., extended names 773.., assembler names 891..,
#     TVXDBGREG 938, TVXDBGMEM 939, NOT_FOUND 940 (683 lines); with WITH_EOF first
#     "%token TOK_EOF 0" (never tagged).  With FILE the text is also written to <path>
#     (rewritten only when it changes).  Use it in a grammar template, e.g.
#       tavix_operation_tokens(TAVIX_OPERATION_TOKENS TAG tok WITH_EOF)
#       configure_file(TavixParser.yy.in TavixParser.yy @ONLY)  # holds @TAVIX_OPERATION_TOKENS@
#
# Editing a .def file re-runs the configuration of the calling directory.

# _tavix_read_def(<file> <macro> <all_var> <in_table_var>)
function(_tavix_read_def file macro all_var in_table_var)
  set(path "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/../../common/${file}")
  cmake_path(NORMAL_PATH path)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${path}")
  file(STRINGS "${path}" lines REGEX "^${macro}\\(")
  set(all "")
  set(in_table "")
  foreach(line IN LISTS lines)
    if(NOT line MATCHES "^${macro}\\(([A-Z0-9_]+), *([01])\\)$")
      message(FATAL_ERROR "${path}: malformed entry: ${line}")
    endif()
    list(APPEND all "${CMAKE_MATCH_1}")
    if(CMAKE_MATCH_2 STREQUAL "1")
      list(APPEND in_table "${CMAKE_MATCH_1}")
    endif()
  endforeach()
  set(${all_var} "${all}" PARENT_SCOPE)
  set(${in_table_var} "${in_table}" PARENT_SCOPE)
endfunction()

function(tavix_read_operation_lists prefix)
  _tavix_read_def(MachineMnemonics.def TAVIX_MACHINE_OP m mt)
  _tavix_read_def(ExtendedMnemonics.def TAVIX_EXTENDED_OP e et)
  _tavix_read_def(AssemblerMnemonics.def TAVIX_ASSEMBLER_OP a at)
  list(LENGTH m nm)
  list(LENGTH e ne)
  list(LENGTH a na)
  if(NOT (nm EQUAL 515 AND ne EQUAL 118 AND na EQUAL 47))
    message(FATAL_ERROR "operation lists: expected 515/118/47 names, found ${nm}/${ne}/${na}")
  endif()
  set(${prefix}_MACHINE "${m}" PARENT_SCOPE)
  set(${prefix}_MACHINE_IN_TABLE "${mt}" PARENT_SCOPE)
  set(${prefix}_EXTENDED "${e}" PARENT_SCOPE)
  set(${prefix}_EXTENDED_IN_TABLE "${et}" PARENT_SCOPE)
  set(${prefix}_ASSEMBLER "${a}" PARENT_SCOPE)
  set(${prefix}_ASSEMBLER_IN_TABLE "${at}" PARENT_SCOPE)
endfunction()

function(tavix_operation_tokens out_var)
  cmake_parse_arguments(T "WITH_EOF" "TAG;FILE" "" ${ARGN})
  if(T_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "tavix_operation_tokens: unexpected arguments: ${T_UNPARSED_ARGUMENTS}")
  endif()
  tavix_read_operation_lists(_ops)
  set(tag "")
  if(T_TAG)
    set(tag "<${T_TAG}> ")
  endif()
  set(text "")
  if(T_WITH_EOF)
    string(APPEND text "%token TOK_EOF 0\n")
  endif()
  set(number 258)
  foreach(name IN LISTS _ops_MACHINE _ops_EXTENDED _ops_ASSEMBLER)
    string(APPEND text "%token ${tag}${name} ${number}\n")
    math(EXPR number "${number} + 1")
  endforeach()
  if(NOT number EQUAL 938)
    message(FATAL_ERROR "tavix_operation_tokens: operation kinds end at ${number}, not 938")
  endif()
  string(APPEND text "%token ${tag}TVXDBGREG 938\n")
  string(APPEND text "%token ${tag}TVXDBGMEM 939\n")
  string(APPEND text "%token ${tag}NOT_FOUND 940\n")
  if(T_FILE)
    file(CONFIGURE OUTPUT "${T_FILE}" CONTENT "${text}" @ONLY)
  endif()
  set(${out_var} "${text}" PARENT_SCOPE)
endfunction()
