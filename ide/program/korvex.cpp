// The Korvex program.
#include "ide/startup.h"

int main(int argc, char** argv)
{
    return KorvexMain(argc, argv);
}
