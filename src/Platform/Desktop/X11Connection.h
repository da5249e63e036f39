#pragma once

#include <xcb/xcb.h>

namespace Zadizo {

// Qt's own connection to the X server; none on other platforms, offscreen included.
xcb_connection_t* x11Connection();
// XCB_ATOM_NONE when the server does not answer.
xcb_atom_t internAtom(xcb_connection_t* connection, const char* name);

} // namespace Zadizo
