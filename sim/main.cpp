#include <cstdio>
int main() { std::puts("phonesim"); return 0; }
