#include "platform/sdl/win32_desktop.h"

#include <windows.h>

namespace {
bool EnvironmentHas(const wchar_t* name) { return GetEnvironmentVariableW(name, nullptr, 0) > 0; }
}  // namespace

std::string NoDesktopReason() {
  // Under Wine the desktop lives on the X server (or Wayland compositor) that the environment
  // names; with neither named there is none.
  const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  const bool underWine = ntdll && GetProcAddress(ntdll, "wine_get_version") != nullptr;
  if (underWine && !EnvironmentHas(L"DISPLAY") && !EnvironmentHas(L"WAYLAND_DISPLAY"))
    return "no display: set DISPLAY or WAYLAND_DISPLAY (Wine shows windows on an X server)";
  // A service's window station is invisible: nothing it makes is ever shown.
  USEROBJECTFLAGS flags{};
  const HWINSTA station = GetProcessWindowStation();
  if (station && GetUserObjectInformationW(station, UOI_FLAGS, &flags, sizeof flags, nullptr) &&
      !(flags.dwFlags & WSF_VISIBLE))
    return "no display: this session has no desktop to show a window on";
  return {};
}
