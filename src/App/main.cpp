/*
 * Starts the program with no launched callback and returns its exit code.
 */
#include "App/VedizoDar.h"

int main(int argc, char** argv)
{
    return Zadizo::VedizoDar::main(argc, argv);
}
