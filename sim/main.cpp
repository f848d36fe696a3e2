#include <cstdio>

int main()
{
    std::puts("pulsegen-sim: not built yet");
    return 1;
}
