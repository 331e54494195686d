# `cmake --install`: where the program, its modules and the SDK land.
#
# Linux (prefix /usr for the package):
#   lib/tronvel/tronvel             the executable; modules/ and fonts/ beside
#   lib/tronvel/modules/<folder>/   every bundled module
#   bin/tronvel                     a link to the executable
#   share/applications, share/metainfo, share/icons/hicolor, share/man
#   include/tronvel, lib/<arch>/cmake/Tronvel, the kit's library   (dev)
# Windows: the executable at the top of the prefix, modules/ beside it.
#
# Components: runtime (the program) and dev (the SDK).
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(TRONVEL_ICON_NAME ru.tronvel.Tronvel)
if(WIN32)
  set(TRONVEL_INSTALL_APPDIR .)
else()
  set(TRONVEL_INSTALL_APPDIR lib/tronvel)
endif()
set(TRONVEL_INSTALL_CMAKEDIR ${CMAKE_INSTALL_LIBDIR}/cmake/Tronvel)
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

# --- The icon, painted by the program's own create_icon at build time.
add_executable(render_icons ${CMAKE_SOURCE_DIR}/tools/render_icons.cpp)
target_link_libraries(render_icons PRIVATE tronvel_ui)
set(TRONVEL_ICON_DIR ${CMAKE_BINARY_DIR}/icons)
set(TRONVEL_ICON_FILES ${TRONVEL_ICON_DIR}/${TRONVEL_ICON_NAME}.ico)
foreach(size 16 22 24 32 48 64)
  list(APPEND TRONVEL_ICON_FILES ${TRONVEL_ICON_DIR}/hicolor/${size}x${size}/apps/${TRONVEL_ICON_NAME}.png)
endforeach()
add_custom_command(OUTPUT ${TRONVEL_ICON_FILES}
  COMMAND render_icons ${TRONVEL_ICON_DIR} ${TRONVEL_ICON_NAME}
  DEPENDS render_icons
  COMMENT "Painting the application icon")
add_custom_target(tronvel_icons ALL DEPENDS ${TRONVEL_ICON_FILES})
if(TARGET test_render_icons)
  add_dependencies(test_render_icons render_icons)
endif()

# --- Windows: a GUI-subsystem program (no console beside it) with an icon and
# version information.
if(WIN32)
  set_target_properties(tronvel PROPERTIES WIN32_EXECUTABLE ON)
  set(TRONVEL_ICO ${TRONVEL_ICON_DIR}/${TRONVEL_ICON_NAME}.ico)
  configure_file(${CMAKE_SOURCE_DIR}/packaging/tronvel.rc.in ${CMAKE_BINARY_DIR}/generated/tronvel.rc @ONLY)
  target_sources(tronvel PRIVATE ${CMAKE_BINARY_DIR}/generated/tronvel.rc)
  set_source_files_properties(${CMAKE_BINARY_DIR}/generated/tronvel.rc PROPERTIES OBJECT_DEPENDS ${TRONVEL_ICO})
  add_dependencies(tronvel tronvel_icons)
endif()

# --- The program.
install(TARGETS tronvel
  RUNTIME DESTINATION ${TRONVEL_INSTALL_APPDIR} COMPONENT runtime
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT dev EXCLUDE_FROM_ALL)
# What other parts of the build put beside the executable: the emoji font,
# and on Windows Qt's Russian texts (Debian's come from qttranslations5-l10n).
install(DIRECTORY ${CMAKE_BINARY_DIR}/fonts DESTINATION ${TRONVEL_INSTALL_APPDIR}
        COMPONENT runtime OPTIONAL PATTERN "*.stamp" EXCLUDE)
if(WIN32)
  install(DIRECTORY ${CMAKE_BINARY_DIR}/translations DESTINATION ${TRONVEL_INSTALL_APPDIR}
          COMPONENT runtime OPTIONAL)
endif()

if(WIN32)
  # Qt's libraries and plug-ins beside the installed program (and so in the
  # installer CPack makes from these rules); Qt's Russian texts are ours
  # already (translations/qtbase_ru.qm).
  get_target_property(qmake Qt5::qmake IMPORTED_LOCATION)
  get_filename_component(qt_bin ${qmake} DIRECTORY)
  find_program(TRONVEL_WINDEPLOYQT windeployqt HINTS ${qt_bin} ${qt_bin}/../tools/qt5/bin)
  if(TRONVEL_WINDEPLOYQT)
    install(CODE "execute_process(COMMAND \"${TRONVEL_WINDEPLOYQT}\" --release --no-translations
                    --no-compiler-runtime \"\${CMAKE_INSTALL_PREFIX}/tronvel.exe\"
                  COMMAND_ERROR_IS_FATAL ANY)" COMPONENT runtime)
  elseif(NOT CMAKE_CROSSCOMPILING)
    # (The cross build's program folder is gathered by scripts/windows/build.)
    message(WARNING "windeployqt not found: the installed program will lack Qt's libraries")
  endif()
  # The C++ runtime of the compiler.
  set(CMAKE_INSTALL_SYSTEM_RUNTIME_DESTINATION ${TRONVEL_INSTALL_APPDIR})
  set(CMAKE_INSTALL_SYSTEM_RUNTIME_COMPONENT runtime)
  include(InstallRequiredSystemLibraries)
endif()

if(UNIX AND NOT APPLE)
  # The executable stays in its own folder so that modules/ is beside it;
  # the link is what PATH and the desktop entry find. The shell reads its
  # own folder through /proc/self/exe, which resolves the link.
  file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/packaging/bin)
  file(REMOVE ${CMAKE_BINARY_DIR}/packaging/bin/tronvel)
  file(CREATE_LINK ../lib/tronvel/tronvel ${CMAKE_BINARY_DIR}/packaging/bin/tronvel SYMBOLIC)
  install(FILES ${CMAKE_BINARY_DIR}/packaging/bin/tronvel DESTINATION ${CMAKE_INSTALL_BINDIR}
          COMPONENT runtime)

  install(FILES ${CMAKE_SOURCE_DIR}/packaging/${TRONVEL_ICON_NAME}.desktop
          DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT runtime)
  configure_file(${CMAKE_SOURCE_DIR}/packaging/${TRONVEL_ICON_NAME}.metainfo.xml.in
                 ${CMAKE_BINARY_DIR}/packaging/${TRONVEL_ICON_NAME}.metainfo.xml @ONLY)
  install(FILES ${CMAKE_BINARY_DIR}/packaging/${TRONVEL_ICON_NAME}.metainfo.xml
          DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo COMPONENT runtime)
  install(DIRECTORY ${TRONVEL_ICON_DIR}/hicolor DESTINATION ${CMAKE_INSTALL_DATADIR}/icons
          COMPONENT runtime)

  # Manual page and the Debian documents, compressed as Debian wants them.
  find_program(TRONVEL_GZIP gzip)
  if(TRONVEL_GZIP)
    set(gz_files)
    foreach(pair "packaging/tronvel.1|tronvel.1.gz" "packaging/changelog|changelog.gz")
      string(REPLACE "|" ";" pair "${pair}")
      list(GET pair 0 src)
      list(GET pair 1 dst)
      add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/packaging/${dst}
        COMMAND ${TRONVEL_GZIP} -9nc ${CMAKE_SOURCE_DIR}/${src} > ${CMAKE_BINARY_DIR}/packaging/${dst}
        DEPENDS ${CMAKE_SOURCE_DIR}/${src} VERBATIM)
      list(APPEND gz_files ${CMAKE_BINARY_DIR}/packaging/${dst})
    endforeach()
    add_custom_target(tronvel_docs ALL DEPENDS ${gz_files})
    install(FILES ${CMAKE_BINARY_DIR}/packaging/tronvel.1.gz
            DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT runtime)
    foreach(component runtime dev)
      set(package tronvel)
      if(component STREQUAL "dev")
        set(package tronvel-dev)
      endif()
      install(FILES ${CMAKE_BINARY_DIR}/packaging/changelog.gz DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${package}
              RENAME changelog.gz COMPONENT ${component})
      install(FILES ${CMAKE_SOURCE_DIR}/packaging/copyright DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${package}
              COMPONENT ${component})
    endforeach()
  endif()
endif()

# --- The SDK as a CMake package: Tronvel::sdk, Tronvel::kit, tronvel_add_module.
if(NOT TARGET Tronvel::sdk)
  add_library(Tronvel::sdk ALIAS tronvel_sdk)
endif()

# Source-tree include folders become the installed include folder.
function(tronvel_exportable_includes target)
  get_target_property(dirs ${target} INTERFACE_INCLUDE_DIRECTORIES)
  set(fixed)
  foreach(dir ${dirs})
    if(dir MATCHES "^\\$<")
      list(APPEND fixed "${dir}")
    else()
      list(APPEND fixed "$<BUILD_INTERFACE:${dir}>")
    endif()
  endforeach()
  list(APPEND fixed "$<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>")
  set_property(TARGET ${target} PROPERTY INTERFACE_INCLUDE_DIRECTORIES "${fixed}")
endfunction()

file(GLOB TRONVEL_SDK_HEADERS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/sdk/tronvel/*.h)
install(FILES ${TRONVEL_SDK_HEADERS} DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/tronvel COMPONENT dev)
tronvel_exportable_includes(tronvel_sdk)
if("nlohmann_json" IN_LIST TRONVEL_SDK_PACKAGES)
  set_property(TARGET tronvel_sdk APPEND PROPERTY INTERFACE_LINK_LIBRARIES
               "$<INSTALL_INTERFACE:nlohmann_json::nlohmann_json>")
endif()
set_target_properties(tronvel_sdk PROPERTIES EXPORT_NAME sdk)

# Modules and the kit are defined by parts that come after this one, so
# their rules are written once the whole build is read.
function(tronvel_install_late)
  # Every module built into the shell's own modules folder is a bundled one;
  # test plug-ins are built elsewhere.
  get_property(entries GLOBAL PROPERTY TRONVEL_MODULES)
  set(bundled)
  set(bundled_targets)
  foreach(entry ${entries})
    string(REPLACE "|" ";" entry "${entry}")
    list(GET entry 0 target)
    list(GET entry 1 folder)
    # Read now: the module's own rules may have moved it since.
    get_target_property(out_dir ${target} LIBRARY_OUTPUT_DIRECTORY)
    if(out_dir STREQUAL "${CMAKE_BINARY_DIR}/modules/${folder}")
      install(TARGETS ${target}
        LIBRARY DESTINATION ${TRONVEL_INSTALL_APPDIR}/modules/${folder} COMPONENT runtime
        RUNTIME DESTINATION ${TRONVEL_INSTALL_APPDIR}/modules/${folder} COMPONENT runtime)
      list(APPEND bundled ${folder})
      list(APPEND bundled_targets ${target})
    endif()
  endforeach()
  list(SORT bundled)
  message(STATUS "Bundled modules: ${bundled}")
  # What `cmake --install` needs built, without the tests (scripts/package).
  add_custom_target(tronvel_installable)
  add_dependencies(tronvel_installable tronvel tronvel_icons ${bundled_targets})
  if(TARGET tronvel_docs)
    add_dependencies(tronvel_installable tronvel_docs)
  endif()

  set(TRONVEL_KIT_NEEDS_XLSXWRITER OFF)
  set(kit_packages)
  set(export_targets tronvel_sdk)
  if(TARGET tronvel_kit)
    if(NOT TARGET Tronvel::kit)
      add_library(Tronvel::kit ALIAS tronvel_kit)
    endif()
    tronvel_exportable_includes(tronvel_kit)
    set_target_properties(tronvel_kit PROPERTIES EXPORT_NAME kit)
    get_target_property(kit_links tronvel_kit LINK_LIBRARIES)
    # The workbook writer as the kit links it: an installed SDK finds it again.
    if("PkgConfig::XLSXWRITER" IN_LIST kit_links)
      set(TRONVEL_KIT_NEEDS_XLSXWRITER ON)
    endif()
    if("xlsxwriter::xlsxwriter" IN_LIST kit_links)
      list(APPEND kit_packages xlsxwriter)
    endif()
    if("ZLIB::ZLIB" IN_LIST kit_links)
      list(APPEND kit_packages ZLIB)
    endif()
    get_target_property(kit_source tronvel_kit SOURCE_DIR)
    install(DIRECTORY ${kit_source}/include/tronvel/kit DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/tronvel
            COMPONENT dev)
    list(APPEND export_targets tronvel_kit)
    add_dependencies(tronvel_installable tronvel_kit)
  endif()
  install(TARGETS ${export_targets} EXPORT TronvelTargets
    ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT dev)
  install(EXPORT TronvelTargets NAMESPACE Tronvel:: DESTINATION ${TRONVEL_INSTALL_CMAKEDIR}
          COMPONENT dev)

  # The test that builds the sample module against an installed SDK.
  if(TARGET test_install_sdk)
    file(GLOB samples ${CMAKE_SOURCE_DIR}/docs/examples/*/CMakeLists.txt)
    set(sample ${CMAKE_SOURCE_DIR}/modules/example)
    foreach(candidate ${samples})
      file(READ ${candidate} text)
      if(text MATCHES "tronvel_add_module")
        get_filename_component(sample ${candidate} DIRECTORY)
        break()
      endif()
    endforeach()
    target_compile_definitions(test_install_sdk PRIVATE
      TRONVEL_CMAKE_COMMAND="${CMAKE_COMMAND}"
      TRONVEL_CMAKE_GENERATOR="${CMAKE_GENERATOR}"
      TRONVEL_CXX_COMPILER="${CMAKE_CXX_COMPILER}"
      TRONVEL_SAMPLE_MODULE_DIR="${sample}")
    if(TARGET tronvel_kit)
      target_compile_definitions(test_install_sdk PRIVATE TRONVEL_BUILD_HAS_KIT)
      add_dependencies(test_install_sdk tronvel_kit)
    endif()
    set_tests_properties(test_install_sdk PROPERTIES TIMEOUT 300)
  endif()

  set(TRONVEL_CONFIG_PACKAGES ${TRONVEL_SDK_PACKAGES} ${kit_packages})
  configure_package_config_file(${CMAKE_SOURCE_DIR}/cmake/TronvelConfig.cmake.in
    ${CMAKE_BINARY_DIR}/packaging/TronvelConfig.cmake
    INSTALL_DESTINATION ${TRONVEL_INSTALL_CMAKEDIR})
  write_basic_package_version_file(${CMAKE_BINARY_DIR}/packaging/TronvelConfigVersion.cmake
    VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
  install(FILES ${CMAKE_BINARY_DIR}/packaging/TronvelConfig.cmake
                ${CMAKE_BINARY_DIR}/packaging/TronvelConfigVersion.cmake
                ${CMAKE_SOURCE_DIR}/cmake/TronvelModule.cmake
          DESTINATION ${TRONVEL_INSTALL_CMAKEDIR} COMPONENT dev)
endfunction()
if(CMAKE_VERSION VERSION_LESS 3.19)
  message(WARNING "CMake ${CMAKE_VERSION}: the install rules of modules and the SDK need 3.19")
else()
  cmake_language(DEFER CALL tronvel_install_late)
endif()
