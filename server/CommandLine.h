#pragma once

#include <QStringList>

namespace Zadizo {

// The program's commands: serve, and the host and event administration that needs no running service.
class CommandLine
{
public:
    // `args` without the program name; answers the exit status.
    static int run(const QStringList& args);
};

} // namespace Zadizo
