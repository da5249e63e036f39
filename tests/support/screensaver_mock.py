'''Session-bus stand-in for the desktop's screen saver inhibition service.

Inhibit(application, reason) hands out a new non-zero cookie; UnInhibit(cookie)
drops it (unknown cookies are ignored, as desktops do), and so does the caller
leaving the bus, as desktops do when a program ends without releasing. Tests
read the live inhibitions with org.freedesktop.DBus.Mock.GetInhibitors.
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
    mock.watched = {}
    mock.AddMethods(MAIN_IFACE, [
        ('UnInhibit', 'u', '', 'self.inhibitors.pop(args[0], None)'),
        ('GetActive', '', 'b', 'ret = False'),
    ])


@dbus.service.method(MAIN_IFACE, in_signature='ss', out_signature='u', sender_keyword='sender')
def Inhibit(self, application, reason, sender=None):
    cookie = self.next_cookie
    self.next_cookie += 1
    self.inhibitors[cookie] = (application, reason, sender)
    if sender and sender not in self.watched:
        def owner_changed(owner, name=sender):
            if not owner:
                for gone in [c for c, held in self.inhibitors.items() if held[2] == name]:
                    del self.inhibitors[gone]
        self.watched[sender] = self.connection.watch_name_owner(sender, owner_changed)
    return dbus.UInt32(cookie)


@dbus.service.method(MOCK_IFACE, in_signature='', out_signature='a(uss)')
def GetInhibitors(self):
    '''The inhibitions still held, as (cookie, application, reason).'''
    return dbus.Array([(dbus.UInt32(c), a, r) for c, (a, r, _) in sorted(self.inhibitors.items())],
                      signature='(uss)')
