#pragma once
// The single error line of a bookgen run. Functions that find an error print it
// with bookgenError and hand the returned status back to the program, which
// ends the run with it.

// Status of a run ended by the records, the analysis or the writer.
inline constexpr int BOOKGEN_FAILURE = 255;

// Writes "[BOOKGEN:ERROR] " and the formatted text on standard error; returns
// BOOKGEN_FAILURE.
int bookgenError(const char* format, ...) __attribute__((format(printf, 1, 2)));
