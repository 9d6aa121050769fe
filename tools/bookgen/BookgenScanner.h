#pragma once
// Scanner of intermediate sources (yylex) and its process-wide counters.
#include <cstdio>
#include <string>

extern int line;        // line of the next character, from 1
extern int col;         // column of the next character, from 1
extern int line_start;  // 1 when the next token begins a line
extern int paren_depth; // depth of parentheses inside a DS operand

extern FILE* yyin;
extern FILE* yyout;

int yylex();

// Reads `input` next (yyin), its lines held to the longest source line; a NUL byte or a
// longer line ends it early.
void bookgen_start_input(FILE* input);
// When the input ended early: the message naming `file`, the line and the cause; else empty.
std::string bookgen_input_fault(const std::string& file);

// Back to the state of a new process: counters at their start values, the
// first start condition, the buffer emptied. The run itself never calls it.
void bookgen_reset_scanner();
