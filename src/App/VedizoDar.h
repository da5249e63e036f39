#pragma once

#include <functional>

namespace Zadizo {

class AppDelegate;

// The program: makes the application object and the delegate, hands a second start over to the first, and
// runs the event loop. It opens no window of its own: the delegate makes every window.
class VedizoDar
{
public:
    // launched, when given, runs once the delegate has launched (benchmarks look in from there).
    static int main(int argc, char** argv, const std::function<void(AppDelegate&)>& launched = {});
};

} // namespace Zadizo
