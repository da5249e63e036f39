#include "Services/DeviceAuthService.h"
#include "Services/EventWire.h"
#include "Services/InviteRefusal.h"
#include "Services/LineupSnapshot.h"
#include "Services/RemoteInvite.h"
#include "Services/ReplyDecoder.h"

#include <cstddef>
#include <cstdint>

using namespace Zadizo;

// Every reader that takes bytes from the service: socket frames and HTTP reply bodies.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));

    if (const auto snapshot = LineupSnapshot::read(bytes)) {
        // A snapshot that reads compares equal to itself, element by element.
        if (!(*snapshot == *snapshot))
            __builtin_trap();
    }
    (void)EventWire::readEventsReply(bytes);
    (void)inviteRefusal(409, bytes);
    (void)DeviceAuthService::readPollReply(bytes);
    (void)RemoteInvite::read(bytes);
    (void)DeviceAuthService::readCode(bytes);
    (void)DeviceAuthService::readMe(bytes);
    (void)ReplyDecoder::camelCaseKey(QString::fromUtf8(bytes));
    return 0;
}
