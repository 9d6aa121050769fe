// abenddemo: calls the assembler program SAMPABND once through its entry
// library SAMPABND.so and ends with 0 whatever the program returns.
extern "C" int SAMPABND();

int main() {
    SAMPABND();
    return 0;
}
