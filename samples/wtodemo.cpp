// wtodemo: calls the assembler program WTO01 once through its entry library
// WTO01.so and ends with 0 whatever the program returns.
extern "C" int WTO01();

int main() {
    WTO01();
    return 0;
}
