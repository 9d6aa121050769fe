// A library in the translator's place that lacks its entry.
extern "C" int quarn_translate_missing()
{
    return 0;
}
