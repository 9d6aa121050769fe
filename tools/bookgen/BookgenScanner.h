#pragma once
// Scanner of intermediate sources (yylex) and its process-wide counters.
#include <cstdio>

extern int line;        // line of the next character, from 1
extern int col;         // column of the next character, from 1
extern int line_start;  // 1 when the next token begins a line
extern int paren_depth; // depth of parentheses inside a DS operand

extern FILE* yyin;
extern FILE* yyout;

int yylex();

// Back to the state of a new process: counters at their start values, the
// first start condition, the buffer emptied. The run itself never calls it.
void bookgen_reset_scanner();

// The per-match trace on standard error (on at start).
void bookgen_set_scanner_trace(bool on);
