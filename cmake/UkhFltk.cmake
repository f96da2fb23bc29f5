# FLTK 1.3 as an imported target, Ukh::fltk (the GL window is our own, on GLX).
# Found directly rather than through find_package(FLTK): that module includes FLTK's exported
# CMake files, which refuse to configure unless the `fluid` designer is installed (Debian
# packages it apart, as a mere recommendation of libfltk1.3-dev). We never run fluid, so the
# headers and the library are all the build needs.
include_guard(GLOBAL)

find_path(UKH_FLTK_INCLUDE_DIR FL/Fl.H)
find_library(UKH_FLTK_LIBRARY fltk)
if(NOT UKH_FLTK_INCLUDE_DIR OR NOT UKH_FLTK_LIBRARY)
  message(FATAL_ERROR "FLTK 1.3 not found (headers FL/Fl.H, library fltk): "
                      "install libfltk1.3-dev")
endif()
include(${CMAKE_CURRENT_LIST_DIR}/UkhX11.cmake)

add_library(Ukh::fltk UNKNOWN IMPORTED GLOBAL)
set_target_properties(Ukh::fltk PROPERTIES
  IMPORTED_LOCATION ${UKH_FLTK_LIBRARY}
  INTERFACE_INCLUDE_DIRECTORIES ${UKH_FLTK_INCLUDE_DIR}
  INTERFACE_LINK_LIBRARIES PkgConfig::UKH_X11)
