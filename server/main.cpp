/*
 * Hands the arguments, less the program name, to the command line, whose result becomes the exit
 * code.
 */
#include "CommandLine.h"

#include <QCoreApplication>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("zadizo-server"));
    return Zadizo::CommandLine::run(QCoreApplication::arguments().mid(1));
}
