#pragma once
// The commands the transaction host serves, named as in the translator's
// command table and found by their function code (EIBFN), and the course of
// one request: EIB, command, response, condition.
#include "host/CicsHost.h"
#include "tools/cicstx/CicsRequest.h"
#include "tools/cicstx/CicsResponse.h"
#include "tools/cicstx/CicsTask.h"

namespace tavix::cicstx {

using CommandHandler = Response (*)(CicsTask&, const CicsRequest&);

// Performs the request for the task: the EIB gets the function code and the
// response; a condition the program does not take on itself either notes the
// HANDLE CONDITION branch or abends the transaction (throws).
void performRequest(CicsTask& task, _cics_ecpi_args_t& record);

// The handler of a function code; null for a command this host does not serve
// (it answers INVREQ).
CommandHandler commandHandler(uint16_t fn);

// The handlers, by family.
Response handleCondition(CicsTask&, const CicsRequest&);
Response ignoreCondition(CicsTask&, const CicsRequest&);
Response handleAid(CicsTask&, const CicsRequest&);
Response assign(CicsTask&, const CicsRequest&);
Response syncpoint(CicsTask&, const CicsRequest&);
Response start(CicsTask&, const CicsRequest&);

Response link(CicsTask&, const CicsRequest&);
Response xctl(CicsTask&, const CicsRequest&);
Response returnProgram(CicsTask&, const CicsRequest&);
Response abend(CicsTask&, const CicsRequest&);
Response handleAbend(CicsTask&, const CicsRequest&);

Response readFile(CicsTask&, const CicsRequest&);
Response writeFile(CicsTask&, const CicsRequest&);
Response rewriteFile(CicsTask&, const CicsRequest&);
Response deleteRecord(CicsTask&, const CicsRequest&);
Response startBrowse(CicsTask&, const CicsRequest&);
Response readNext(CicsTask&, const CicsRequest&);
Response readPrev(CicsTask&, const CicsRequest&);
Response endBrowse(CicsTask&, const CicsRequest&);
Response resetBrowse(CicsTask&, const CicsRequest&);

Response writeqTs(CicsTask&, const CicsRequest&);
Response readqTs(CicsTask&, const CicsRequest&);
Response deleteqTs(CicsTask&, const CicsRequest&);
Response writeqTd(CicsTask&, const CicsRequest&);
Response readqTd(CicsTask&, const CicsRequest&);
Response deleteqTd(CicsTask&, const CicsRequest&);

Response send(CicsTask&, const CicsRequest&);
Response receive(CicsTask&, const CicsRequest&);

Response asktime(CicsTask&, const CicsRequest&);
Response formattime(CicsTask&, const CicsRequest&);

} // namespace tavix::cicstx
