# Xlib as the imported target PkgConfig::UKH_X11, through pkg-config: CMake's FindX11 also
# looks for a dozen optional X libraries, so what configure reads would depend on whatever else
# happens to be installed.
include_guard(GLOBAL)
find_package(PkgConfig REQUIRED)
pkg_check_modules(UKH_X11 REQUIRED IMPORTED_TARGET GLOBAL x11)
