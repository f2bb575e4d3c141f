#include "Run.h"

int main()
{
    return run();
}
