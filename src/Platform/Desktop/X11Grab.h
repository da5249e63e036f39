#pragma once

// Reading pixels of a window, a pixmap or the root from the X server, for own-screen capture. Private to
// the desktop layer: its users include xcb, nothing else does.

#include <QImage>
#include <QRect>

#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
#include <memory>

namespace Zadizo::X11 {

// A reply, event or error from xcb, freed with free() as xcb wants.
template<class T> struct FreeDeleter
{
    void operator()(T* p) const { std::free(p); }
};
template<class T> using Reply = std::unique_ptr<T, FreeDeleter<T>>;

// An atom by name; XCB_ATOM_NONE when the server does not answer.
xcb_atom_t atom(xcb_connection_t* connection, const char* name);

// One MIT-SHM segment the server writes images into, grown as needed; plain GetImage replies when the
// server offers no shared memory (a display on another machine). Either way a grab is copied out once.
class ImageGrabber
{
public:
    explicit ImageGrabber(xcb_connection_t* connection);
    ~ImageGrabber();
    ImageGrabber(const ImageGrabber&) = delete;
    ImageGrabber& operator=(const ImageGrabber&) = delete;

    // The area of a drawable of 24 or 32 bits depth as an opaque image; null when the server refuses (the
    // window went away or changed size meanwhile).
    QImage grab(xcb_drawable_t drawable, const QRect& area);

private:
    bool reserve(std::size_t bytes);
    void release();

    xcb_connection_t* m_connection;
    bool m_shm = false;
    uint32_t m_segment = 0; // an xcb_shm_seg_t
    std::uint8_t* m_memory = nullptr;
    std::size_t m_size = 0;
};

// Copies 32-bit pixels into an image whose alpha is opaque: X leaves the fourth byte undefined.
QImage opaqueCopy(const std::uint8_t* pixels, int width, int height, int stride);

} // namespace Zadizo::X11
