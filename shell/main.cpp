#include "shell/Run.h"

int main()
{
    return run();
}
