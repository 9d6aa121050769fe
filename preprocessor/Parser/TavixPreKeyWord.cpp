// The statement scanner's table of operation words.
#include "preprocessor/Parser/TavixPreKeyWord.h"

namespace tavix::preprocessor {

namespace {
using token = TavixPreParser::token;
}

// The keys are upper case and are compared as spelled, so a lower-case "aif" is not found here.
TavixPreKeyWord::TavixPreKeyWord()
    : KeyWordMap{
          {"AND", token::AND},     {"OR", token::OR},       {"XOR", token::XOR},     {"NOT", token::NOT},
          {"GE", token::GE},       {"LE", token::LE},       {"GT", token::GT},       {"LT", token::LT},
          {"NE", token::NE},       {"EQ", token::EQ},       {"ACTR", token::ACTR},   {"AGO", token::AGO},
          {"AIF", token::AIF},     {"ANOP", token::ANOP},   {"GBLA", token::GBLA},   {"GBLB", token::GBLB},
          {"GBLC", token::GBLC},   {"LCLA", token::LCLA},   {"LCLB", token::LCLB},   {"LCLC", token::LCLC},
          {"SETA", token::SETA},   {"SETB", token::SETB},   {"SETC", token::SETC},   {"MACRO", token::MACRO},
          {"MEND", token::MEND},   {"MEXIT", token::MEXIT}, {"MNOTE", token::MNOTE}, {"DC", token::DC},
          {"DS", token::DS},       {"OPSYN", token::OPSYN}, {"COPY", token::COPY},   {"++INCLUDE", token::INCLUDE},
      }
{
}

TavixPreKeyWord* TavixPreKeyWord::getReference()
{
    // All callers share this one table, so a word added or removed through the pointer changes
    // what each later lookup returns.
    static TavixPreKeyWord* table = new TavixPreKeyWord;
    return table;
}

int TavixPreKeyWord::lookupKeyWord(const std::string& word) const
{
    auto it = KeyWordMap.find(word);
    // A miss must not create an entry, which operator[] would do; find also lets the method stay
    // const.
    return it == KeyWordMap.end() ? static_cast<int>(token::ORDINARY_SYMBOL) : it->second;
}

void TavixPreKeyWord::addKeyWord(const std::string& word, int kind)
{
    // emplace leaves an existing entry alone: adding "AIF" with another kind keeps token::AIF. To
    // change a kind, call removeKeyWord first.
    KeyWordMap.emplace(word, kind);
}

void TavixPreKeyWord::removeKeyWord(const std::string& word)
{
    // Erasing an absent word does nothing. The starting words can be erased too; "COPY" would then
    // look up as ORDINARY_SYMBOL until added again.
    KeyWordMap.erase(word);
}

} // namespace tavix::preprocessor
