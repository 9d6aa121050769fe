// ENQ and DEQ of the sample macro library through tavixpp: a form the system
// serves is expanded, any other (a RET= other than NONE: a program that must
// never wait would wait; a keyword of a service not given; a name in a
// register; a second resource) ends the preprocessing with an MNOTE of
// severity 8 naming the macro and the form; so does an RNAME length outside 1
// to 255 that the macro reads (decimal, X'..', B'..'). A length it cannot
// read (arithmetic, a symbol, a length attribute) outside 1 to 255 fails the
// assembly through tavix rather than keep its low byte. DEQ takes the
// mainframe's layout (qname,rname,length,scope) too. And an RNAME of any
// length the list can give is granted (ENQPATH, programs/ here).
#include <filesystem>
#include <string>
#include <vector>

#include "DataSetStep.h"
#include "HostileInput.h"

namespace tavix::test {
namespace {

// tavixpp on a program making one ENQ or DEQ `call`: `message` empty, it is
// expanded (status 0); else it is refused with that MNOTE text.
HostileCase macroCall(const std::string& name, const std::string& call, const std::string& message = "") {
    const bool served = message.empty();
    return {.name = name,
            .tool = "tavixpp",
            .args = {"-i", "CALL.asm", "-o", "CALL.asmi"},
            .files = {{"CALL.asm", "CALL     CSECT\n         " + call + "\nQN       DC    CL8'QN'\nRN       DC    C'RN'\n"
                                   "         END\n"}},
            .status = served ? 0 : 255,
            .message = served ? "" : "CALL.asm:2: MNOTE severity 8: " + message,
            .env = {{"TAVIX_MACLIB", std::string(TAVIX_SOURCE_DIR) + "/samples/maclib"}},
            .check = [served](const std::filesystem::path& dir) {
                EXPECT_EQ(std::filesystem::exists(dir / "CALL.asmi"), served);
            }};
}

// tavix (tavixpp, then tavixa) on a program making one ENQ or DEQ `call`
// among the symbols RNX EQU 200, RNL EQU 300 and RL DC CL300: `message` empty,
// it is compiled; else the compilation fails with that message.
HostileCase compiledCall(const std::string& name, const std::string& call, const std::string& message = "") {
    const bool compiled = message.empty();
    return {.name = name,
            .tool = "tavix",
            .args = {"CALL.asm"},
            .files = {{"CALL.asm", "CALL     CSECT\n         USING CALL,12\n         " + call +
                                   "\n         BR    14\nQN       DC    CL8'QN'\nRN       DC    C'RN'\n"
                                   "RL       DC    CL300'RL'\nRNX      EQU   200\nRNL      EQU   300\n"
                                   "         END\n"}},
            .status = compiled ? 0 : 255,
            .message = message,
            .env = {{"TAVIX_MACLIB", std::string(TAVIX_SOURCE_DIR) + "/samples/maclib"},
                    {"TAVIX_HOME", std::string(TAVIX_BUILD_DIR)}},
            .check = [compiled](const std::filesystem::path& dir) {
                EXPECT_EQ(std::filesystem::exists(dir / "CALL.asmo"), compiled);
            }};
}

// A negative duplication factor of the length check's DS.
const std::string kLengthRefused = "NEGATIVE DUPLICATION FACTOR";

const std::vector<HostileCase> kEnqFormCases = {
    macroCall("EnqExclusive", "ENQ   (QN,RN,E,2)"),
    macroCall("EnqSharedSystems", "ENQ   (QN,RN,S,2,SYSTEMS)"),
    macroCall("EnqDefaultsWritten", "ENQ   (QN,RN,E,2,STEP),RET=NONE,SMC=NONE,RNL=NO,LINKAGE=SVC,RELATED=(DEQ)"),
    macroCall("DeqDefaultsWritten", "DEQ   (QN,RN,E,2,SYSTEM),RET=NONE,RMC=NONE,RNL=YES,GENERIC=NO"),
    macroCall("EnqRetUse", "ENQ   (QN,RN,E,2),RET=USE", "ENQ: RET=USE IS NOT SUPPORTED"),
    macroCall("EnqRetTest", "ENQ   (QN,RN,E,2),RET=TEST", "ENQ: RET=TEST IS NOT SUPPORTED"),
    macroCall("EnqRetChng", "ENQ   (QN,RN,E,2),RET=CHNG", "ENQ: RET=CHNG IS NOT SUPPORTED"),
    macroCall("EnqRetHave", "ENQ   (QN,RN,E,2),RET=HAVE", "ENQ: RET=HAVE IS NOT SUPPORTED"),
    macroCall("EnqEcb", "ENQ   (QN,RN,E,2),ECB=MYECB", "ENQ: ECB=MYECB IS NOT SUPPORTED"),
    macroCall("EnqTcb", "ENQ   (QN,RN,E,2),TCB=(5),RET=NONE", "ENQ: TCB=(5) IS NOT SUPPORTED"),
    macroCall("EnqMasid", "ENQ   (QN,RN,E,2),MASID=A,MTCB=T", "ENQ: MASID=A IS NOT SUPPORTED"),
    macroCall("EnqSetMustComplete", "ENQ   (QN,RN,E,2),SMC=STEP", "ENQ: SMC=STEP IS NOT SUPPORTED"),
    macroCall("EnqUcb", "ENQ   (QN,RN,E,2),UCB=U", "ENQ: UCB=U IS NOT SUPPORTED"),
    macroCall("EnqLoc", "ENQ   (QN,RN,E,2),LOC=ANY", "ENQ: LOC=ANY IS NOT SUPPORTED"),
    macroCall("EnqContentionFail", "ENQ   (QN,RN,E,2),CONTENTIONACT=FAIL", "ENQ: CONTENTIONACT=FAIL IS NOT SUPPORTED"),
    macroCall("EnqLinkageSystem", "ENQ   (QN,RN,E,2),LINKAGE=SYSTEM", "ENQ: LINKAGE=SYSTEM IS NOT SUPPORTED"),
    macroCall("EnqExecuteForm", "ENQ   (QN,RN,E,2),MF=(E,LST)", "ENQ: MF=(E,LST) IS NOT SUPPORTED"),
    macroCall("EnqSecondResource", "ENQ   (QN,RN,E,2,SYSTEM,QN,RN,S,2)", "ENQ: A SECOND RESOURCE (QN) IS NOT SUPPORTED"),
    macroCall("EnqQnameInARegister", "ENQ   ((3),RN,E,2)", "ENQ: A NAME IN A REGISTER ((3)) IS NOT SUPPORTED"),
    macroCall("EnqRnameInARegister", "ENQ   (QN,(4),E,2)", "ENQ: A NAME IN A REGISTER ((4)) IS NOT SUPPORTED"),
    macroCall("EnqNoResource", "ENQ", "ENQ: NO QNAME OR RNAME IS GIVEN"),
    macroCall("EnqRnameLengthLeftOut", "ENQ   (QN,RN,E,,SYSTEM)", "ENQ: AN RNAME WITHOUT ITS LENGTH IS NOT SUPPORTED"),
    macroCall("EnqRnameLengthInARegister", "ENQ   (QN,RN,E,(3))"),
    macroCall("EnqRnameLengthOfASymbol", "ENQ   (QN,RN,E,L'RN)"),
    macroCall("EnqRnameLength255", "ENQ   (QN,RN,E,255)"),
    macroCall("EnqRnameLength0", "ENQ   (QN,RN,E,0)", "ENQ: RNAME LENGTH 0 IS NOT 1 TO 255"),
    macroCall("EnqRnameLength00", "ENQ   (QN,RN,E,00)", "ENQ: RNAME LENGTH 00 IS NOT 1 TO 255"),
    macroCall("EnqRnameLength256", "ENQ   (QN,RN,S,256)", "ENQ: RNAME LENGTH 256 IS NOT 1 TO 255"),
    macroCall("EnqRnameLengthHex100", "ENQ   (QN,RN,E,X'100')", "ENQ: RNAME LENGTH X'100' IS NOT 1 TO 255"),
    macroCall("EnqRnameLengthBinary256", "ENQ   (QN,RN,E,B'100000000')",
              "ENQ: RNAME LENGTH B'100000000' IS NOT 1 TO 255"),
    macroCall("EnqRnameLengthHexFF", "ENQ   (QN,RN,E,X'FF')"),
    compiledCall("EnqRnameLengthSum256", "ENQ   (QN,RN,E,255+1)", kLengthRefused),
    compiledCall("EnqRnameLengthDifference0", "ENQ   (QN,RN,S,1-1)", kLengthRefused),
    compiledCall("EnqRnameLengthSymbolOf300", "ENQ   (QN,RN,E,RNL)", kLengthRefused),
    compiledCall("EnqRnameLengthAttributeOf300", "ENQ   (QN,RN,E,L'RL)", kLengthRefused),
    compiledCall("DeqRnameLengthSymbolOf300", "DEQ   (QN,RN,RNL)", kLengthRefused),
    compiledCall("EnqRnameLengthSymbolOf200", "ENQ   (QN,RN,E,RNX)"),
    macroCall("EnqUnknownScope", "ENQ   (QN,RN,E,2,SYSPLEX)", "ENQ: SCOPE SYSPLEX IS NOT SUPPORTED"),
    macroCall("EnqUnknownControl", "ENQ   (QN,RN,X,2)", "ENQ: CONTROL X IS NOT E OR S"),
    macroCall("DeqMainframeLayout", "DEQ   (QN,RN,2,SYSTEM)"),
    macroCall("DeqMainframeLayoutLengthInARegister", "DEQ   (QN,RN,(3))"),
    macroCall("DeqMainframeLayoutLengthLeftOut", "DEQ   (QN,RN,,STEP)",
              "DEQ: AN RNAME WITHOUT ITS LENGTH IS NOT SUPPORTED"),
    macroCall("DeqMainframeLayoutLength256", "DEQ   (QN,RN,256)", "DEQ: RNAME LENGTH 256 IS NOT 1 TO 255"),
    macroCall("DeqMainframeLayoutSecondResource", "DEQ   (QN,RN,2,STEP,QN,RN,2)",
              "DEQ: A SECOND RESOURCE (QN) IS NOT SUPPORTED"),
    macroCall("DeqRetHave", "DEQ   (QN,RN,E,2),RET=HAVE", "DEQ: RET=HAVE IS NOT SUPPORTED"),
    macroCall("DeqGeneric", "DEQ   (QN,RN,E,2),GENERIC=YES", "DEQ: GENERIC=YES IS NOT SUPPORTED"),
    macroCall("DeqResourceManagerCleanup", "DEQ   (QN,RN,E,2),RMC=STEP", "DEQ: RMC=STEP IS NOT SUPPORTED"),
    macroCall("DeqTcb", "DEQ   (QN,RN,E,2),TCB=T", "DEQ: TCB=T IS NOT SUPPORTED"),
    macroCall("DeqSecondResource", "DEQ   (QN,RN,E,2,STEP,QN,RN,E,2)", "DEQ: A SECOND RESOURCE (QN) IS NOT SUPPORTED"),
};

// ENQPATH of QNAME TAVIXQ and an RNAME of `length` bytes.
HostileCase enqOfRnameLength(const std::string& name, int length, int status, const std::string& message) {
    return {.name = name,
            .tool = "vm_runner",
            .args = {"ENQPATH", "--param-text", "TAVIXQ  " + std::string(length, 'R') + " "},
            .status = status,
            .message = message,
            .env = {{"STEPLIB", "{dir}"}, {"TAVIX_DSROOT", "{dir}/root"}, {"TAVIX_HOME", std::nullopt},
                    {"TAVIX_LOG", std::nullopt}},
            .setUp = [](const std::filesystem::path& dir) {
                const DataSetStep compiled("ENQPATH", TAVIX_HOSTILE_PROGRAMS);
                std::filesystem::copy_file(compiled.dir().path() / "ENQPATH.asmo", dir / "ENQPATH.asmo");
            }};
}

const std::vector<HostileCase> kEnqLengthCases = {
    enqOfRnameLength("AnRnameOf120BytesIsGranted", 120, 0, "RC=0"),
    enqOfRnameLength("AnRnameOf255BytesIsGranted", 255, 0, "RC=0"),
};

} // namespace

TAVIX_HOSTILE_CASES(EnqForm, kEnqFormCases);
TAVIX_HOSTILE_CASES(EnqLength, kEnqLengthCases);

} // namespace tavix::test
