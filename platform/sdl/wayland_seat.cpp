/*
 * Connects to the compositor, listens to the globals it announces and notes whether wl_seat is
 * among them. The library's functions are looked up at run time and held in one object that
 * outlives the connection. A failed step yields Unknown, as does a build without the Wayland
 * header.
 */
#include "platform/sdl/wayland_seat.h"

#if __has_include(<wayland-client.h>)
#include <dlfcn.h>
#include <wayland-client.h>

#include <cstring>

namespace {

// The client library's entries, looked up by name; the calls below are what the library's
// inline wl_display_get_registry and wl_registry_add_listener expand to.
struct WaylandClient {
  // Stays the first member: members are initialised in declaration order, and the lookups below
  // read it.
  void* handle = dlopen("libwayland-client.so.0", RTLD_NOW | RTLD_LOCAL);
  template <typename F>
  F* Entry(const char* name) const {
    return handle ? reinterpret_cast<F*>(dlsym(handle, name)) : nullptr;
  }
  decltype(&wl_display_connect) connect = Entry<decltype(wl_display_connect)>("wl_display_connect");
  decltype(&wl_display_disconnect) disconnect = Entry<decltype(wl_display_disconnect)>("wl_display_disconnect");
  decltype(&wl_display_roundtrip) roundtrip = Entry<decltype(wl_display_roundtrip)>("wl_display_roundtrip");
  decltype(&wl_proxy_marshal_constructor) marshal =
      Entry<decltype(wl_proxy_marshal_constructor)>("wl_proxy_marshal_constructor");
  decltype(&wl_proxy_add_listener) addListener = Entry<decltype(wl_proxy_add_listener)>("wl_proxy_add_listener");
  decltype(&wl_proxy_destroy) destroy = Entry<decltype(wl_proxy_destroy)>("wl_proxy_destroy");
  const wl_interface* registryInterface = Entry<const wl_interface>("wl_registry_interface");

  // Also covers a failed dlopen, since every lookup then yields null.
  bool Complete() const {
    return connect && disconnect && roundtrip && marshal && addListener && destroy && registryInterface;
  }
  ~WaylandClient() {
    if (handle) dlclose(handle);
  }
};

// Called during the round trip, once per announced global. `seen` is the address given to
// addListener; it is only ever set, so later globals cannot undo a match.
void Global(void* seen, wl_registry*, uint32_t, const char* interface, uint32_t) {
  if (std::strcmp(interface, "wl_seat") == 0) *static_cast<bool*>(seen) = true;
}
void GlobalRemoved(void*, wl_registry*, uint32_t) {}
const wl_registry_listener kListener{Global, GlobalRemoved};

}  // namespace

WaylandSeat AskWaylandForSeat() {
  const WaylandClient client;
  if (!client.Complete()) return WaylandSeat::Unknown;
  wl_display* display = client.connect(nullptr);
  if (!display) return WaylandSeat::Unknown;
  auto* registry = client.marshal(reinterpret_cast<wl_proxy*>(display), WL_DISPLAY_GET_REGISTRY,
                                  client.registryInterface, nullptr);
  bool seen = false;
  bool answered = false;
  if (registry) {
    // Attached before the round trip, because that call dispatches the events to the listener.
    client.addListener(registry, reinterpret_cast<void (**)(void)>(const_cast<wl_registry_listener*>(&kListener)),
                       &seen);
    // The compositor lists its globals in answer to the registry request: one round trip has them all.
    answered = client.roundtrip(display) >= 0;
    // The proxy belongs to the connection, so it is destroyed before the disconnect.
    client.destroy(registry);
  }
  client.disconnect(display);
  // A failed round trip can leave `seen` false, which must not be taken for Missing.
  if (!answered) return WaylandSeat::Unknown;
  return seen ? WaylandSeat::Offered : WaylandSeat::Missing;
}

#else

WaylandSeat AskWaylandForSeat() { return WaylandSeat::Unknown; }

#endif
