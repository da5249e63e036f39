/*
 * Reads a rectangle of a window, pixmap or root from the X server into an opaque QImage. The
 * grabber prefers a shared memory segment that it keeps between grabs and enlarges on demand, and
 * turns to plain image requests when shared memory can't be had. Both ways end in opaqueCopy, so
 * the returned image never points into the segment or a reply, and the next grab can overwrite the
 * segment.
 */
#include "X11Grab.h"

#include <xcb/shm.h>

#include <sys/ipc.h>
#include <sys/shm.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace Zadizo::X11 {

xcb_atom_t atom(xcb_connection_t* connection, const char* name)
{
    Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr));
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

QImage opaqueCopy(const std::uint8_t* pixels, int width, int height, int stride)
{
    QImage image(width, height, QImage::Format_RGB32);
    // An empty size or a failed allocation gives a null image, passed on as it is.
    if (image.isNull())
        return image;
    for (int y = 0; y < height; ++y) {
        // The stride is in bytes, so the row offset is added before the cast to 32-bit pixels. A
        // pixel 0x00123456 comes out as 0xff123456.
        const auto* from = reinterpret_cast<const std::uint32_t*>(pixels + std::size_t(y) * stride);
        auto* to = reinterpret_cast<std::uint32_t*>(image.scanLine(y));
        for (int x = 0; x < width; ++x)
            to[x] = from[x] | 0xff000000u;
    }
    return image;
}

ImageGrabber::ImageGrabber(xcb_connection_t* connection) : m_connection(connection)
{
    const xcb_query_extension_reply_t* extension = xcb_get_extension_data(connection, &xcb_shm_id);
    if (extension && extension->present) {
        // The extension being listed is not enough: shared memory is tried only once the server
        // has answered this query.
        Reply<xcb_shm_query_version_reply_t> version(
            xcb_shm_query_version_reply(connection, xcb_shm_query_version(connection), nullptr));
        m_shm = version != nullptr;
    }
}

ImageGrabber::~ImageGrabber()
{
    release();
}

void ImageGrabber::release()
{
    if (!m_memory)
        return;
    xcb_shm_detach(m_connection, m_segment);
    xcb_flush(m_connection);
    shmdt(m_memory);
    m_memory = nullptr;
    m_size = 0;
}

bool ImageGrabber::reserve(std::size_t bytes)
{
    // The segment never shrinks: after a 1920 x 1080 grab (8294400 bytes) smaller areas reuse it,
    // and only a larger one allocates anew.
    if (m_memory && m_size >= bytes)
        return true;
    release();
    const int id = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
    if (id < 0)
        return false;
    void* memory = shmat(id, nullptr, 0);
    if (memory == reinterpret_cast<void*>(-1)) {
        shmctl(id, IPC_RMID, nullptr);
        return false;
    }
    m_segment = xcb_generate_id(m_connection);
    xcb_void_cookie_t attached =
        xcb_shm_attach_checked(m_connection, m_segment, static_cast<uint32_t>(id), 0);
    // Waits for the server's verdict, so the removal below comes only after the server has
    // attached or refused.
    Reply<xcb_generic_error_t> error(xcb_request_check(m_connection, attached));
    // Marked for removal at once: the segment goes when both sides detach, also if this process dies.
    shmctl(id, IPC_RMID, nullptr);
    if (error) {
        shmdt(memory);
        // A refusal is final for this grabber: this grab and later ones use plain requests. A
        // failed shmget or shmat leaves the flag set, so the next grab tries again.
        m_shm = false;
        return false;
    }
    m_memory = static_cast<std::uint8_t*>(memory);
    m_size = bytes;
    return true;
}

QImage ImageGrabber::grab(xcb_drawable_t drawable, const QRect& area)
{
    if (area.isEmpty())
        return {};
    // The protocol carries positions as signed and sizes as unsigned 16-bit numbers.
    const auto x = static_cast<int16_t>(area.x());
    const auto y = static_cast<int16_t>(area.y());
    const auto width = static_cast<uint16_t>(area.width());
    const auto height = static_cast<uint16_t>(area.height());
    const std::size_t bytes = std::size_t(width) * height * 4;

    if (m_shm && reserve(bytes)) {
        Reply<xcb_generic_error_t> error;
        xcb_generic_error_t* raw = nullptr;
        Reply<xcb_shm_get_image_reply_t> reply(
            xcb_shm_get_image_reply(m_connection,
                                    xcb_shm_get_image(m_connection, drawable, x, y, width, height, ~0u,
                                                      XCB_IMAGE_FORMAT_Z_PIXMAP, m_segment, 0),
                                    &raw));
        error.reset(raw);
        // A refused request ends here with a null image; it isn't repeated as a plain one. Both
        // accepted depths are read as four bytes a pixel, with rows of width * 4 bytes.
        if (!reply || (reply->depth != 24 && reply->depth != 32))
            return {};
        return opaqueCopy(m_memory, width, height, width * 4);
    }

    xcb_generic_error_t* raw = nullptr;
    Reply<xcb_get_image_reply_t> reply(xcb_get_image_reply(
        m_connection,
        xcb_get_image(m_connection, XCB_IMAGE_FORMAT_Z_PIXMAP, drawable, x, y, width, height, ~0u), &raw));
    Reply<xcb_generic_error_t> error(raw);
    // The reply must hold the full area before it is read: 100 x 50 pixels need 20000 bytes.
    if (!reply || (reply->depth != 24 && reply->depth != 32) ||
        std::size_t(xcb_get_image_data_length(reply.get())) < bytes)
        return {};
    return opaqueCopy(xcb_get_image_data(reply.get()), width, height, width * 4);
}

} // namespace Zadizo::X11
