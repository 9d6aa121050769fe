# Operation-name token kinds for the bison grammar.
#
# The operation names are kept once, in common/MachineInstructions.def (machine
# instructions, extended mnemonics, pseudo-instructions) and common/AssemblerMnemonics.def.
# TavixToken.h numbers them with the preprocessor; these functions number them the same way
# for the grammar, so that the parser's token kinds equal TavixToken::Kind, which the
# keyword table returns.
#
#   include(${CMAKE_SOURCE_DIR}/assembler/ASTGenerator/OperationTokens.cmake)
#
#   tavix_read_operation_lists(<prefix>)
#     Sets, in the caller's scope, the lists (in .def order)
#       <prefix>_MACHINE   <prefix>_MACHINE_IN_TABLE     (515 / 231 names)
#       <prefix>_EXTENDED  <prefix>_EXTENDED_IN_TABLE    (118 / 89)
#       <prefix>_ASSEMBLER <prefix>_ASSEMBLER_IN_TABLE   (47 / 42)
#       <prefix>_PSEUDO                                 (TVXDBGREG, TVXDBGMEM)
#     (*_IN_TABLE: the names the keyword table holds; it holds the pseudo-instructions too.)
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

# _tavix_def_path(<file> <out_var>): the path of common/<file>, whose edits re-run the
# configuration of the calling directory.
function(_tavix_def_path file out_var)
  set(path "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/../../common/${file}")
  cmake_path(NORMAL_PATH path)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${path}")
  set(${out_var} "${path}" PARENT_SCOPE)
endfunction()

# _tavix_read_instruction_list(<machine_var> <machine_in_table_var> <extended_var>
#                              <extended_in_table_var> <pseudo_var>)
# The names of common/MachineInstructions.def. A machine row is in the keyword table when
# the assembler has it (sides Both or Assembler); an extended row when it has a base.
function(_tavix_read_instruction_list m_var mt_var e_var et_var p_var)
  _tavix_def_path(MachineInstructions.def path)
  file(STRINGS "${path}" lines REGEX "^TAVIX_[A-Z_]+\\(")
  set(m "")
  set(mt "")
  set(e "")
  set(et "")
  set(p "")
  foreach(line IN LISTS lines)
    if(line MATCHES "^TAVIX_(MACHINE|PSEUDO)\\(([A-Z0-9]+), *(0x[0-9A-F]+), *([A-Za-z]+), *(Both|Assembler|VM),.*\\)$")
      if(CMAKE_MATCH_1 STREQUAL "PSEUDO")
        list(APPEND p "${CMAKE_MATCH_2}")
        continue()
      endif()
      list(APPEND m "${CMAKE_MATCH_2}")
      if(NOT CMAKE_MATCH_5 STREQUAL "VM")
        list(APPEND mt "${CMAKE_MATCH_2}")
      endif()
    elseif(line MATCHES "^TAVIX_MACHINE_NAME\\(([A-Z0-9]+)\\)$")
      list(APPEND m "${CMAKE_MATCH_1}")
    elseif(line MATCHES "^TAVIX_EXTENDED\\(([A-Z0-9]+), *[A-Z]+, *[0-9]+\\)$")
      list(APPEND e "${CMAKE_MATCH_1}")
      list(APPEND et "${CMAKE_MATCH_1}")
    elseif(line MATCHES "^TAVIX_EXTENDED_NAME\\(([A-Z0-9]+)\\)$")
      list(APPEND e "${CMAKE_MATCH_1}")
    else()
      message(FATAL_ERROR "${path}: malformed row: ${line}")
    endif()
  endforeach()
  set(${m_var} "${m}" PARENT_SCOPE)
  set(${mt_var} "${mt}" PARENT_SCOPE)
  set(${e_var} "${e}" PARENT_SCOPE)
  set(${et_var} "${et}" PARENT_SCOPE)
  set(${p_var} "${p}" PARENT_SCOPE)
endfunction()

# _tavix_read_def(<file> <macro> <all_var> <in_table_var>): the names of an (NAME, IN_TABLE) list.
function(_tavix_read_def file macro all_var in_table_var)
  _tavix_def_path(${file} path)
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
  _tavix_read_instruction_list(m mt e et p)
  _tavix_read_def(AssemblerMnemonics.def TAVIX_ASSEMBLER_OP a at)
  list(LENGTH m nm)
  list(LENGTH e ne)
  list(LENGTH a na)
  if(NOT (nm EQUAL 515 AND ne EQUAL 118 AND na EQUAL 47 AND p STREQUAL "TVXDBGREG;TVXDBGMEM"))
    message(FATAL_ERROR "operation lists: expected 515/118/47 names and TVXDBGREG, TVXDBGMEM, "
                        "found ${nm}/${ne}/${na} and ${p}")
  endif()
  set(${prefix}_MACHINE "${m}" PARENT_SCOPE)
  set(${prefix}_MACHINE_IN_TABLE "${mt}" PARENT_SCOPE)
  set(${prefix}_EXTENDED "${e}" PARENT_SCOPE)
  set(${prefix}_EXTENDED_IN_TABLE "${et}" PARENT_SCOPE)
  set(${prefix}_ASSEMBLER "${a}" PARENT_SCOPE)
  set(${prefix}_ASSEMBLER_IN_TABLE "${at}" PARENT_SCOPE)
  set(${prefix}_PSEUDO "${p}" PARENT_SCOPE)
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
  foreach(name IN LISTS _ops_PSEUDO)
    string(APPEND text "%token ${tag}${name} ${number}\n")
    math(EXPR number "${number} + 1")
  endforeach()
  string(APPEND text "%token ${tag}NOT_FOUND ${number}\n")
  if(T_FILE)
    file(CONFIGURE OUTPUT "${T_FILE}" CONTENT "${text}" @ONLY)
  endif()
  set(${out_var} "${text}" PARENT_SCOPE)
endfunction()
