# The colour emoji font the program ships on Linux (see
# tools/derive_emoji_font.py and app/emoji_font.h): derived at build time
# from the system's Noto Color Emoji into <build>/fonts/, with its licence
# and the fontconfig file the program reads. Without fontconfig, the source
# font, python3-fonttools or python3-pil the build goes on and the program
# uses the system's emoji font. Windows draws emoji through another engine:
# nothing of this is built there.
target_sources(tronvel_ui PRIVATE ${CMAKE_SOURCE_DIR}/app/emoji_font.cpp)

if(NOT CMAKE_SYSTEM_NAME STREQUAL "Linux")
  return()
endif()

find_package(PkgConfig QUIET)
if(PkgConfig_FOUND)
  pkg_check_modules(FONTCONFIG IMPORTED_TARGET fontconfig)
endif()
if(NOT FONTCONFIG_FOUND)
  message(STATUS "Emoji font: no fontconfig, the system's emoji font is used")
  return()
endif()
target_link_libraries(tronvel_ui PUBLIC PkgConfig::FONTCONFIG)
target_compile_definitions(tronvel_ui PRIVATE TRONVEL_HAVE_FONTCONFIG)

# Debian's python3 has the two modules; a python3 earlier on PATH may not.
set(TRONVEL_EMOJI_PYTHON "")
find_program(TRONVEL_PATH_PYTHON3 python3)
foreach(candidate /usr/bin/python3 ${TRONVEL_PATH_PYTHON3})
  if(NOT TRONVEL_EMOJI_PYTHON AND EXISTS ${candidate})
    execute_process(COMMAND ${candidate} -c "import fontTools.ttLib, PIL.Image"
                    RESULT_VARIABLE missing OUTPUT_QUIET ERROR_QUIET)
    if(missing EQUAL 0)
      set(TRONVEL_EMOJI_PYTHON ${candidate})
    endif()
  endif()
endforeach()

set(TRONVEL_EMOJI_SOURCE /usr/share/fonts/truetype/noto/NotoColorEmoji.ttf
    CACHE FILEPATH "The colour emoji font to derive the bundled one from")
set(TRONVEL_EMOJI_LICENCE /usr/share/doc/fonts-noto-color-emoji/copyright
    CACHE FILEPATH "The file holding that font's licence text")
if(NOT TRONVEL_EMOJI_PYTHON OR NOT EXISTS ${TRONVEL_EMOJI_SOURCE}
   OR NOT EXISTS ${TRONVEL_EMOJI_LICENCE})
  message(STATUS "Emoji font: needs python3-fonttools, python3-pil and "
                 "fonts-noto-color-emoji; the system's emoji font is used")
  return()
endif()

set(stamp ${CMAKE_BINARY_DIR}/fonts/emoji_font.stamp)
add_custom_command(
  OUTPUT ${stamp}
  COMMAND ${TRONVEL_EMOJI_PYTHON} ${CMAKE_SOURCE_DIR}/tools/derive_emoji_font.py
          ${TRONVEL_EMOJI_SOURCE} ${TRONVEL_EMOJI_LICENCE} ${CMAKE_BINARY_DIR}/fonts ${stamp}
  DEPENDS ${CMAKE_SOURCE_DIR}/tools/derive_emoji_font.py ${TRONVEL_EMOJI_SOURCE}
  COMMENT "Deriving the colour emoji font with bitmaps at the sizes we draw"
  VERBATIM)
add_custom_target(emoji_font ALL DEPENDS ${stamp})
add_dependencies(tronvel emoji_font)
message(STATUS "Emoji font: derived from ${TRONVEL_EMOJI_SOURCE} into ${CMAKE_BINARY_DIR}/fonts")
