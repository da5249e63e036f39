// Preloaded into xdg-desktop-portal-wlr by the Wayland test environment. Version 0.7 starts a screen cast
// only after the compositor offered a DMA-BUF format for its screencopy frames, which a compositor that
// renders in software (no GPU, no DRM render node) never does, even though the cast would run on shared
// memory. This passes every frame's shared-memory format on as the DMA-BUF one when the compositor named
// none; finding no DMA-BUF modifiers, the portal then negotiates shared memory with PipeWire as usual. With
// a GPU the compositor names its own and nothing changes.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdbool.h>
#include <stdint.h>
#include <string.h>

struct wl_proxy;
const char* wl_proxy_get_class(struct wl_proxy* proxy);

// zwlr_screencopy_frame_v1's events, version 3, in protocol order.
struct frame_listener
{
    void (*buffer)(void*, struct wl_proxy*, uint32_t format, uint32_t width, uint32_t height, uint32_t stride);
    void (*flags)(void*, struct wl_proxy*, uint32_t);
    void (*ready)(void*, struct wl_proxy*, uint32_t, uint32_t, uint32_t);
    void (*failed)(void*, struct wl_proxy*);
    void (*damage)(void*, struct wl_proxy*, uint32_t, uint32_t, uint32_t, uint32_t);
    void (*linux_dmabuf)(void*, struct wl_proxy*, uint32_t format, uint32_t width, uint32_t height);
    void (*buffer_done)(void*, struct wl_proxy*);
};

// The portal makes its frames one at a time on one thread, with one listener.
static const struct frame_listener* portal;
static uint32_t shm_format, shm_width, shm_height;
static bool dmabuf_named;

static void buffer(void* data, struct wl_proxy* frame, uint32_t format, uint32_t width, uint32_t height,
                   uint32_t stride)
{
    shm_format = format;
    shm_width = width;
    shm_height = height;
    dmabuf_named = false;
    portal->buffer(data, frame, format, width, height, stride);
}

static void flags(void* data, struct wl_proxy* frame, uint32_t value)
{
    portal->flags(data, frame, value);
}

static void ready(void* data, struct wl_proxy* frame, uint32_t hi, uint32_t lo, uint32_t nsec)
{
    portal->ready(data, frame, hi, lo, nsec);
}

static void failed(void* data, struct wl_proxy* frame)
{
    portal->failed(data, frame);
}

static void damage(void* data, struct wl_proxy* frame, uint32_t x, uint32_t y, uint32_t width, uint32_t height)
{
    portal->damage(data, frame, x, y, width, height);
}

static void linux_dmabuf(void* data, struct wl_proxy* frame, uint32_t format, uint32_t width, uint32_t height)
{
    dmabuf_named = true;
    portal->linux_dmabuf(data, frame, format, width, height);
}

static void buffer_done(void* data, struct wl_proxy* frame)
{
    if (!dmabuf_named) {
        // wl_shm names its two basic formats 0 and 1; every other one by its DRM fourcc.
        const uint32_t fourcc = shm_format == 0 ? 0x34325241u /* AR24 */
                                : shm_format == 1 ? 0x34325258u /* XR24 */
                                                  : shm_format;
        portal->linux_dmabuf(data, frame, fourcc, shm_width, shm_height);
    }
    portal->buffer_done(data, frame);
}

static const struct frame_listener relay = {buffer, flags, ready, failed, damage, linux_dmabuf, buffer_done};

int wl_proxy_add_listener(struct wl_proxy* proxy, void (**implementation)(void), void* data)
{
    static int (*next)(struct wl_proxy*, void (**)(void), void*);
    if (!next)
        next = (int (*)(struct wl_proxy*, void (**)(void), void*))dlsym(RTLD_NEXT, "wl_proxy_add_listener");
    if (strcmp(wl_proxy_get_class(proxy), "zwlr_screencopy_frame_v1") == 0) {
        portal = (const struct frame_listener*)implementation;
        implementation = (void (**)(void))&relay;
    }
    return next(proxy, implementation, data);
}
