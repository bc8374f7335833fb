#include <cstdio>

int main()
{
    std::puts("Vorplex: the main window is not built yet.");
    return 0;
}
