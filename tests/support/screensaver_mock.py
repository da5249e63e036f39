'''Session-bus stand-in for the desktop's screen saver inhibition service.

Inhibit(application, reason) hands out a new non-zero cookie; UnInhibit(cookie)
drops it (unknown cookies are ignored, as desktops do). Tests read the live
inhibitions with org.freedesktop.DBus.Mock.GetInhibitors and the call history
with dbusmock's GetCalls.
'''

import dbus

from dbusmock import MOCK_IFACE

BUS_NAME = 'org.freedesktop.ScreenSaver'
MAIN_OBJ = '/org/freedesktop/ScreenSaver'
MAIN_IFACE = 'org.freedesktop.ScreenSaver'
SYSTEM_BUS = False


def load(mock, _parameters):
    mock.inhibitors = {}
    mock.next_cookie = 1
    mock.AddMethods(MAIN_IFACE, [
        ('Inhibit', 'ss', 'u',
         'ret = self.next_cookie; self.next_cookie += 1; self.inhibitors[ret] = (args[0], args[1])'),
        ('UnInhibit', 'u', '', 'self.inhibitors.pop(args[0], None)'),
        ('GetActive', '', 'b', 'ret = False'),
    ])


@dbus.service.method(MOCK_IFACE, in_signature='', out_signature='a(uss)')
def GetInhibitors(self):
    '''The inhibitions still held, as (cookie, application, reason).'''
    return dbus.Array([(dbus.UInt32(c), a, r) for c, (a, r) in sorted(self.inhibitors.items())], signature='(uss)')
