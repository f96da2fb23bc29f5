# The engine as a library for other programs, all in the install component "dev": its static
# libraries under lib/<architecture>/ukhabitsa, its public headers under include/ukhabitsa (include them as
# "engine/mesh/GLFreeForm.h"), a CMake package and pkg-config files. The platform
# implementations programs choose between are components of their own: "fltk" (the FLTK
# platform and its GL window) and "egl" (the headless EGL context and viewer host).
#
#   find_package(Ukhabitsa CONFIG REQUIRED COMPONENTS fltk)
#   target_link_libraries(app PRIVATE Ukhabitsa::engine Ukhabitsa::fltk)
#
# Libraries and headers are taken by folder: every library target of engine/*, of platform/
# itself and of platform/opengl is the engine; platform/fltk, platform/fltkgl and platform/egl
# are the components. Call ukh_install_sdk() once every folder has been added.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

# The libraries are built for one architecture, so they and the files that point at them go
# where Debian keeps such files (lib/x86_64-linux-gnu), whatever the prefix; CMake and
# pkg-config look there.
if(CMAKE_LIBRARY_ARCHITECTURE)
  set(UKH_SDK_ARCHDIR lib/${CMAKE_LIBRARY_ARCHITECTURE})
else()
  set(UKH_SDK_ARCHDIR ${CMAKE_INSTALL_LIBDIR})
endif()
set(UKH_SDK_INCLUDEDIR ${CMAKE_INSTALL_INCLUDEDIR}/ukhabitsa)
set(UKH_SDK_LIBDIR ${UKH_SDK_ARCHDIR}/ukhabitsa)
set(UKH_SDK_CMAKEDIR ${UKH_SDK_ARCHDIR}/cmake/Ukhabitsa)
set(UKH_SDK_PCDIR ${UKH_SDK_ARCHDIR}/pkgconfig)

# ukh_sdk_includers(): for every header of the tree, whether something outside the header's
# own folder, or another header, includes it (global property UKH_SDK_PUBLIC, paths relative
# to the source root).
function(ukh_sdk_scan_includes)
  file(GLOB_RECURSE files RELATIVE ${PROJECT_SOURCE_DIR}
       ${PROJECT_SOURCE_DIR}/engine/*.h ${PROJECT_SOURCE_DIR}/engine/*.cpp
       ${PROJECT_SOURCE_DIR}/platform/*.h ${PROJECT_SOURCE_DIR}/platform/*.cpp
       ${PROJECT_SOURCE_DIR}/game/*.h ${PROJECT_SOURCE_DIR}/game/*.cpp
       ${PROJECT_SOURCE_DIR}/tools/*.h ${PROJECT_SOURCE_DIR}/tools/*.cpp
       ${PROJECT_SOURCE_DIR}/tests/*.h ${PROJECT_SOURCE_DIR}/tests/*.cpp
       ${PROJECT_SOURCE_DIR}/bench/*.h ${PROJECT_SOURCE_DIR}/bench/*.cpp)
  set(public "")
  foreach(file ${files})
    file(STRINGS ${PROJECT_SOURCE_DIR}/${file} lines REGEX "^#include \"")
    cmake_path(GET file PARENT_PATH folder)
    foreach(line ${lines})
      string(REGEX REPLACE "^#include \"([^\"]+)\".*" "\\1" included "${line}")
      if(included STREQUAL file)
        continue()
      endif()
      cmake_path(GET included PARENT_PATH includedFolder)
      if(file MATCHES "\\.h$" OR NOT folder STREQUAL includedFolder)
        list(APPEND public ${included})
      endif()
    endforeach()
  endforeach()
  list(REMOVE_DUPLICATES public)
  set_property(GLOBAL PROPERTY UKH_SDK_PUBLIC ${public})
endfunction()

# ukh_sdk_install_headers(<folder> <component>): the folder's public headers. A header that
# only the sources of its own folder include is an implementation detail and stays out.
function(ukh_sdk_install_headers folder component)
  get_property(public GLOBAL PROPERTY UKH_SDK_PUBLIC)
  file(GLOB headers RELATIVE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/${folder}/*.h)
  set(installed "")
  foreach(header ${headers})
    if(header IN_LIST public)
      list(APPEND installed ${PROJECT_SOURCE_DIR}/${header})
    endif()
  endforeach()
  if(installed)
    install(FILES ${installed} DESTINATION ${UKH_SDK_INCLUDEDIR}/${folder} COMPONENT ${component})
  endif()
endfunction()

# ukh_sdk_library_targets(<var> <folder>...): the library targets defined in the folders.
function(ukh_sdk_library_targets var)
  set(result "")
  foreach(folder ${ARGN})
    get_property(targets DIRECTORY ${PROJECT_SOURCE_DIR}/${folder} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(t ${targets})
      get_target_property(type ${t} TYPE)
      if(type MATCHES "^(STATIC|INTERFACE)_LIBRARY$")
        list(APPEND result ${t})
      endif()
    endforeach()
  endforeach()
  set(${var} ${result} PARENT_SCOPE)
endfunction()

# ukh_sdk_link_order(<var> <targets>...): the static libraries among the targets, each before
# every library it links, as a linker wants them on its command line ("-la -lb").
function(ukh_sdk_link_order var)
  set(order "")
  set(pending ${ARGN})
  while(pending)
    set(progress FALSE)
    foreach(t ${pending})
      # A target goes first once nothing still pending links it.
      set(linked FALSE)
      foreach(other ${pending})
        get_target_property(links ${other} INTERFACE_LINK_LIBRARIES)
        if(NOT other STREQUAL t AND t IN_LIST links)
          set(linked TRUE)
        endif()
      endforeach()
      if(NOT linked)
        list(APPEND order ${t})
        list(REMOVE_ITEM pending ${t})
        set(progress TRUE)
        break()
      endif()
    endforeach()
    if(NOT progress)
      message(FATAL_ERROR "The engine's libraries link in a cycle: ${pending}")
    endif()
  endwhile()
  set(flags "")
  foreach(t ${order})
    get_target_property(type ${t} TYPE)
    if(type STREQUAL "STATIC_LIBRARY")
      get_target_property(name ${t} OUTPUT_NAME)
      if(NOT name)
        set(name ${t})
      endif()
      string(APPEND flags " -l${name}")
    endif()
  endforeach()
  string(STRIP "${flags}" flags)
  set(${var} "${flags}" PARENT_SCOPE)
endfunction()

# ukh_sdk_install_set(NAME <n> PC <pc name> DESCRIPTION <text> REQUIRES <pc modules>
#                     [LIBS <more flags>] FOLDERS <folder>...)
# One part of the package: the folders' libraries in the export set Ukhabitsa<n> (each as
# Ukhabitsa::<target name without ukh_>), their public headers, and a pkg-config file.
function(ukh_sdk_install_set)
  cmake_parse_arguments(ARG "" "NAME;PC;DESCRIPTION;REQUIRES;LIBS" "FOLDERS" ${ARGN})
  ukh_sdk_library_targets(targets ${ARG_FOLDERS})
  foreach(t ${targets})
    string(REGEX REPLACE "^ukh_" "" exportName ${t})
    set_target_properties(${t} PROPERTIES EXPORT_NAME ${exportName})
  endforeach()
  install(TARGETS ${targets} EXPORT Ukhabitsa${ARG_NAME}
          ARCHIVE DESTINATION ${UKH_SDK_LIBDIR} COMPONENT dev)
  install(EXPORT Ukhabitsa${ARG_NAME} NAMESPACE Ukhabitsa:: FILE Ukhabitsa${ARG_NAME}Targets.cmake
          DESTINATION ${UKH_SDK_CMAKEDIR} COMPONENT dev)
  foreach(folder ${ARG_FOLDERS})
    ukh_sdk_install_headers(${folder} dev)
  endforeach()

  ukh_sdk_link_order(libs ${targets})
  # The installed tree keeps its shape, so the prefix is found from the file's own place.
  cmake_path(RELATIVE_PATH CMAKE_INSTALL_PREFIX BASE_DIRECTORY
             ${CMAKE_INSTALL_PREFIX}/${UKH_SDK_PCDIR} OUTPUT_VARIABLE up)
  string(REGEX REPLACE "/$" "" up "${up}")
  set(UKH_PC_PREFIX "\${pcfiledir}/${up}")
  set(UKH_PC_NAME ${ARG_PC})
  set(UKH_PC_DESCRIPTION "${ARG_DESCRIPTION}")
  set(UKH_PC_REQUIRES "${ARG_REQUIRES}")
  string(STRIP "-L\${libdir} ${libs} ${ARG_LIBS}" UKH_PC_LIBS)
  set(UKH_PC_CFLAGS "")
  if(ARG_NAME STREQUAL "Engine")
    set(UKH_PC_CFLAGS "-I\${includedir}")
    if(UKH_GL_CHECK)
      string(APPEND UKH_PC_CFLAGS " -DUKH_GL_CHECK=1")
    endif()
  endif()
  configure_file(${PROJECT_SOURCE_DIR}/cmake/ukhabitsa.pc.in
                 ${CMAKE_BINARY_DIR}/sdk/${ARG_PC}.pc @ONLY)
  install(FILES ${CMAKE_BINARY_DIR}/sdk/${ARG_PC}.pc DESTINATION ${UKH_SDK_PCDIR} COMPONENT dev)
endfunction()

function(ukh_install_sdk)
  ukh_sdk_scan_includes()
  file(GLOB engineFolders RELATIVE ${PROJECT_SOURCE_DIR} LIST_DIRECTORIES true
       ${PROJECT_SOURCE_DIR}/engine/*)
  set(folders "")
  foreach(folder ${engineFolders})
    if(IS_DIRECTORY ${PROJECT_SOURCE_DIR}/${folder} AND EXISTS ${PROJECT_SOURCE_DIR}/${folder}/CMakeLists.txt)
      list(APPEND folders ${folder})
    endif()
  endforeach()
  # The system's GL libraries as the engine's entry points, which both components' contexts use.
  list(APPEND folders platform platform/opengl)

  # Ukhabitsa::engine: every engine library at once.
  ukh_sdk_library_targets(engineTargets ${folders})
  add_library(ukh_engine INTERFACE)
  set_target_properties(ukh_engine PROPERTIES EXPORT_NAME engine)
  target_link_libraries(ukh_engine INTERFACE ${engineTargets})
  install(TARGETS ukh_engine EXPORT UkhabitsaEngine COMPONENT dev)
  ukh_sdk_install_set(NAME Engine PC ukhabitsa REQUIRES "opengl glu libpng"
    DESCRIPTION "the scene-graph engine of the Ukhabitsa game" FOLDERS ${folders})
  ukh_sdk_install_set(NAME Fltk PC ukhabitsa-fltk REQUIRES "ukhabitsa x11 glx SDL2_mixer"
    LIBS "-lfltk" DESCRIPTION "the Ukhabitsa engine on FLTK: platform and GL window"
    FOLDERS platform/fltk platform/fltkgl)
  ukh_sdk_install_set(NAME Egl PC ukhabitsa-egl REQUIRES "ukhabitsa egl"
    DESCRIPTION "the Ukhabitsa engine without a display: headless EGL context and viewer host"
    FOLDERS platform/egl)
  # Ukhabitsa::fltk and Ukhabitsa::egl name the components' hosts, which bring the rest.
  set_target_properties(ukh_platform_fltkgl PROPERTIES EXPORT_NAME fltk)
  set_target_properties(ukh_platform_egl PROPERTIES EXPORT_NAME egl)

  configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/UkhabitsaConfig.cmake.in
                                ${CMAKE_BINARY_DIR}/sdk/UkhabitsaConfig.cmake
                                INSTALL_DESTINATION ${UKH_SDK_CMAKEDIR})
  write_basic_package_version_file(${CMAKE_BINARY_DIR}/sdk/UkhabitsaConfigVersion.cmake
                                   COMPATIBILITY SameMinorVersion)
  install(FILES ${CMAKE_BINARY_DIR}/sdk/UkhabitsaConfig.cmake
                ${CMAKE_BINARY_DIR}/sdk/UkhabitsaConfigVersion.cmake
                ${PROJECT_SOURCE_DIR}/cmake/UkhFltk.cmake ${PROJECT_SOURCE_DIR}/cmake/UkhX11.cmake
          DESTINATION ${UKH_SDK_CMAKEDIR} COMPONENT dev)
  # The example, with the package's documents.
  install(DIRECTORY ${PROJECT_SOURCE_DIR}/examples/spinning-model
          DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/ukhabitsa-dev/examples COMPONENT dev)
endfunction()
