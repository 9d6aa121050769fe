/*
 * Builds a table from instruction words to token codes and answers lookups in it. The constructor
 * numbers the words by their place in the list, so a code depends on a word's position and not on
 * its spelling. It then looks up END in the finished table and keeps that code, which spares
 * callers a search for each comparison. After construction nothing changes the table, and a lookup
 * only reads it. Zero is free to mean "not an instruction" because the numbering starts at 258.
 */
#include "vaded/Analyser/ASMAnalyserKeyword.h"

#include <array>
#include <string_view>

namespace tavix_analyser {

namespace {

// Machine and assembler instructions known to the analyser, in ascending byte order.
constexpr std::string_view kWords[] = {
    "A", "ACONTROL", "AD", "ADATA", "ADB", "ADBR", "ADR", "AE", "AEB", "AEBR", "AER", "AGHI", "AGR",
    "AH", "AHI", "AINSERT", "AL", "ALC", "ALCR", "ALGR", "ALIAS", "ALR", "ALY", "AMODE", "AP", "AR",
    "AU", "AUR", "AW", "AWR", "AXBR", "AXR", "B", "BAKR", "BAL", "BALR", "BAS", "BASR", "BASSM",
    "BC", "BCR", "BCT", "BCTR", "BE", "BER", "BH", "BHE", "BHER", "BHR", "BL", "BLE", "BLER", "BLH",
    "BLHR", "BLR", "BM", "BMR", "BNE", "BNER", "BNH", "BNHE", "BNHER", "BNHR", "BNL", "BNLE",
    "BNLER", "BNLH", "BNLHR", "BNLR", "BNM", "BNMR", "BNO", "BNOR", "BNP", "BNPR", "BNZ", "BNZR",
    "BO", "BOR", "BP", "BPR", "BR", "BRAS", "BRASL", "BRC", "BRCL", "BRCT", "BRE", "BRH", "BRHE",
    "BRL", "BRLE", "BRLH", "BRM", "BRNE", "BRNH", "BRNHE", "BRNL", "BRNLE", "BRNLH", "BRNM", "BRNO",
    "BRNOP", "BRNP", "BRNZ", "BRO", "BRP", "BRU", "BRXH", "BRXLE", "BRZ", "BSA", "BSG", "BSM",
    "BXH", "BXLE", "BZ", "BZR", "C", "CATTR", "CCW", "CCW0", "CCW1", "CD", "CDB", "CDBR", "CDFBR",
    "CDFR", "CDR", "CDS", "CE", "CEB", "CEBR", "CEFBR", "CEFR", "CEJECT", "CER", "CFC", "CFDBR",
    "CFDR", "CFEBR", "CFER", "CFXBR", "CFXR", "CG", "CGHI", "CGR", "CH", "CHI", "CKSM", "CL", "CLC",
    "CLCL", "CLCLE", "CLCLU", "CLFI", "CLG", "CLGFR", "CLGR", "CLI", "CLIY", "CLM", "CLMY", "CLR",
    "CLST", "CLY", "CNOP", "COM", "COPY", "CP", "CPYA", "CR", "CS", "CSECT", "CSG", "CSP", "CUSE",
    "CUTFU", "CUUTF", "CVB", "CVBG", "CVBY", "CVD", "CVDG", "CXBR", "CXD", "CXFBR", "CXFR", "CXR",
    "D", "DC", "DD", "DDB", "DDBR", "DDR", "DE", "DEB", "DEBR", "DER", "DIDBR", "DIEBR", "DL",
    "DLG", "DLGR", "DLR", "DP", "DR", "DROP", "DS", "DSECT", "DXBR", "DXD", "DXR", "EAR", "ED",
    "EDMK", "EFPC", "EJECT", "END", "ENTRY", "EPAR", "EPSW", "EQU", "EREG", "ESAR", "ESTA", "EX",
    "EXITCTL", "EXTRN", "FIDBR", "FIDR", "FIEBR", "FIER", "FIXBR", "FIXR", "HDR", "HER", "IAC",
    "IC", "ICM", "ICMH", "ICMY", "ICTL", "IIHF", "IIHH", "IIHL", "IILF", "IILH", "IILL", "IPK",
    "IPM", "IPTE", "ISEQ", "ISKE", "IVSK", "J", "JAS", "JC", "JCT", "JE", "JH", "JHE", "JL", "JLE",
    "JLH", "JM", "JNE", "JNH", "JNHE", "JNL", "JNLE", "JNLH", "JNM", "JNO", "JNOP", "JNP", "JNZ",
    "JO", "JP", "JUMP", "JXH", "JXLE", "JZ", "KDB", "KDBR", "KEB", "KEBR", "KIMD", "KLMD", "KM",
    "KMAC", "KMC", "KXBR", "L", "LA", "LAE", "LAM", "LARL", "LASP", "LAY", "LCDBR", "LCDR", "LCEBR",
    "LCER", "LCR", "LCTL", "LCXBR", "LCXR", "LD", "LDE", "LDEB", "LDEBR", "LDER", "LDR", "LDXBR",
    "LDXR", "LE", "LEDBR", "LEDR", "LER", "LEXBR", "LEXR", "LFPC", "LG", "LGB", "LGF", "LGH",
    "LGHI", "LGR", "LH", "LHI", "LHY", "LLC", "LLGC", "LLGF", "LLGFR", "LLGH", "LLGT", "LLH",
    "LLILF", "LLILH", "LLILL", "LM", "LMD", "LMG", "LMH", "LNDBR", "LNDR", "LNEBR", "LNER", "LNR",
    "LNXBR", "LNXR", "LOCTR", "LPDBR", "LPDR", "LPEBR", "LPER", "LPR", "LPSW", "LPXBR", "LPXR",
    "LR", "LRA", "LRDR", "LRER", "LRV", "LRVG", "LRVH", "LRVR", "LT", "LTDBR", "LTDR", "LTEBR",
    "LTER", "LTGR", "LTORG", "LTR", "LTXBR", "LTXR", "LURA", "LXD", "LXDB", "LXDBR", "LXDR", "LXE",
    "LXEB", "LXEBR", "LXER", "LXR", "LY", "LZDR", "LZER", "LZXR", "M", "MAD", "MADB", "MADBR",
    "MADR", "MAE", "MAEB", "MAEBR", "MAER", "MC", "MD", "MDB", "MDBR", "MDE", "MDEB", "MDEBR",
    "MDER", "MDR", "ME", "MEE", "MEEB", "MEEBR", "MEER", "MER", "MH", "MHI", "ML", "MLR", "MNOTE",
    "MP", "MR", "MS", "MSD", "MSDB", "MSDBR", "MSDR", "MSE", "MSEB", "MSEBR", "MSER", "MSGF", "MSR",
    "MSTA", "MVC", "MVCDK", "MVCIN", "MVCK", "MVCL", "MVCLE", "MVCLU", "MVCP", "MVCS", "MVCSK",
    "MVI", "MVIY", "MVN", "MVO", "MVPG", "MVST", "MVZ", "MXBR", "MXD", "MXDB", "MXDBR", "MXDR",
    "MXR", "N", "NC", "NG", "NGR", "NI", "NIHH", "NILH", "NILL", "NOP", "NOPR", "NR", "O", "OC",
    "OI", "OIHH", "OIHL", "OILH", "OILL", "OIY", "OPSYN", "OR", "ORG", "PACK", "PALB", "PC", "PCF",
    "PGIN", "PGOUT", "PKA", "PKU", "PLO", "POP", "PR", "PRINT", "PROCESS", "PT", "PTLB", "PUNCH",
    "PUSH", "REPRO", "RLL", "RLLG", "RMODE", "RP", "RRBE", "RSECT", "S", "SAC", "SACF", "SAM24",
    "SAM31", "SAM64", "SAR", "SCK", "SCKC", "SCKPF", "SD", "SDB", "SDBR", "SDR", "SE", "SEB",
    "SEBR", "SER", "SFPC", "SH", "SIGP", "SL", "SLA", "SLB", "SLBGR", "SLBR", "SLDA", "SLDL", "SLG",
    "SLGR", "SLL", "SLR", "SP", "SPACE", "SPKA", "SPM", "SPT", "SPX", "SQD", "SQDB", "SQDBR",
    "SQDR", "SQE", "SQEB", "SQEBR", "SQER", "SQXBR", "SQXR", "SR", "SRA", "SRAG", "SRDA", "SRDL",
    "SRL", "SRLG", "SRNM", "SRP", "SRST", "SSAR", "SSKE", "SSM", "ST", "STAM", "STAP", "START",
    "STC", "STCK", "STCKC", "STCKE", "STCM", "STCMH", "STCTL", "STD", "STE", "STFL", "STFPC", "STG",
    "STH", "STHY", "STIDP", "STM", "STMG", "STMH", "STNSM", "STOSM", "STPT", "STPX", "STRV",
    "STRVH", "STSI", "STURA", "STY", "SU", "SUR", "SVC", "SW", "SWR", "SXBR", "SXR", "TAM", "TAR",
    "TB", "TBDR", "TBEDR", "TCDB", "TCEB", "TCXB", "THDER", "THDR", "TITLE", "TM", "TMH", "TML",
    "TMLH", "TMLL", "TMY", "TP", "TPROT", "TR", "TRACE", "TRAP2", "TRAP4", "TRE", "TROO", "TROT",
    "TRT", "TRTO", "TRTT", "TS", "TVXDBGMEM", "TVXDBGREG", "UNPK", "UNPKA", "UNPKU", "UPT", "USING",
    "WXTRN", "X", "XATTR", "XC", "XG", "XGR", "XI", "XR", "ZAP",
};

// Token codes follow the parser's numbering of user tokens.
constexpr int kFirstCode = 258;

} // namespace

// Fills the map in one pass over the list. The codes run on without a gap: "A" gets 258,
// "ACONTROL" 259 and "AD" 260. A word inserted between "A" and "ACONTROL" would take 259 and move
// each later word up by one, so code that relies on a fixed number must change with the list.
ASMAnalyserKeyword::ASMAnalyserKeyword()
{
    // The counter starts at the first user token code, well above the 0 that a failed lookup
    // returns.
    int code = kFirstCode;
    // The map's keys own their text, hence the explicit string made from each view. The code is
    // advanced by the call itself, whether or not the word goes in: emplace leaves an existing key
    // alone, so a word listed twice would keep its first code and the second place would use up a
    // number. The list's order sets the codes only; the map sorts its keys itself.
    for (std::string_view word : kWords)
        instructionWord.emplace(std::string(word), code++);
    // This has to come after the loop, since the lookup searches the map just filled. Were END
    // taken out of the list, the end code would become 0, the same value that unknown words give.
    endCode_ = lookupInstructionWord("END");
}

// Searches for the whole word as given, with no trimming or change of case: "MVC" is found, while
// "mvc" and "MVC " with a trailing blank give 0. An empty word gives 0 as well, because the list
// has none.
int ASMAnalyserKeyword::lookupInstructionWord(const std::string& word) const
{
    // Uses find rather than the index operator, which would insert a missing word and cannot be
    // called on a const map.
    const auto found = instructionWord.find(word);
    return found == instructionWord.end() ? 0 : found->second;
}

} // namespace tavix_analyser
