# Test plug-ins, built into ${CMAKE_BINARY_DIR}/test_modules/<set>/<folder>/
# (tests see that folder as TRONVEL_TEST_MODULES_DIR). All come from the one
# source tests/fixtures/modules/configurable_module.cpp, shaped by compile
# definitions (its head comment lists them), plus a non-Qt library and a
# text file. Discovery order is the directory listing's: tests must not
# expect any particular order.
#
# Sets:
#   known/    the seven known modules and one unknown, all well-behaved.
#             veltran merilan tarisvel dizorat ordium: menu_category
#             "calculators", description, window, widget with load_calculation;
#             flotisa kartuna: "games", description, window, no widget;
#             unknown "🧪 Незнакомец": no menu_category, no description,
#             window and widget.
#   mixed/    everything the manager must sort out, side by side:
#             calc "🧮 Счётчик" (calculators, description, window, widget),
#             game "🎮 Забава" (games), nocategory "📐 Без категории",
#             othercategory "🔧 Инструмент" (menu_category "tools"),
#             dup_a and dup_b "🔁 Дубль" (fixture_tag "a" / "b"),
#             run_throws "💥 Сбой запуска", install_throws "💥 Сбой установки",
#             name_throws_later "🎭 Переменчивый" (its getter throws after
#             the first answer);
#             and the failures: ctor_throws, name_throws, description_throws,
#             unresolved (calls a function no library defines; not on
#             Windows, whose linker refuses it), no_module_class, not_a_plugin
#             (plain shared library), not_a_library (a text file),
#             foreign_qt (metadata of another Qt), other_iid (a Qt plug-in of
#             another interface); plus a plain file notes.txt, a folder
#             no_plugin/ with no module file and wrong_name/ holding
#             "module.txt".
#   pool/     single variants to copy into folders of a test's own:
#             flotisa_calc (the naval game's name with menu_category "calculators"),
#             unknown_game ("🧪 Игра без списка", "games"),
#             window_only ("🪟 Только окно": window, no widget),
#             plain_widget ("🧱 Простой виджет": widget without load_calculation),
#             load_throws ("💥 Сбой загрузки": load_calculation throws),
#             no_install ("🧪 Без установки": no on_install),
#             abort_ctor ("💣 Аварийный": aborts the process while constructed),
#             timer_throws ("⏱️ Сбойный таймер": run() starts a timer that throws),
#             long_name ("📏" and 10,000 letters, description "Длинное имя"),
#             quit_throws ("🚪 Сбой выхода": quits the application once its
#             event loop runs, and a handler of aboutToQuit throws),
#             dtor_throws ("🧨 Сбой деструктора": quits likewise, and its
#             destructor throws at exit).
#   bench/    the seven known modules; veltran also quits the application as
#             soon as its event loop runs (start-up benchmark).
#   empty/    an empty folder.

# Test programs and tools only.
if(NOT BUILD_TESTING)
  return()
endif()

set(TRONVEL_FIXTURE_SOURCE ${CMAKE_SOURCE_DIR}/tests/fixtures/modules/configurable_module.cpp)
set(TRONVEL_FIXTURE_ROOT ${CMAKE_BINARY_DIR}/test_modules)
add_custom_target(test_fixture_modules)

# tronvel_fixture_module(<set> <folder> [NAME <display> | KNOWN <name>] [TAG t]
#                        [CATEGORY c] [DESCRIPTION d] [FLAGS WINDOW WIDGET ...])
# KNOWN takes the display name of tronvel::names (veltran, ..., kartuna) and
# describes the module as "Описание: " and that name.
function(tronvel_fixture_module set folder)
  cmake_parse_arguments(ARG "" "NAME;KNOWN;TAG;CATEGORY;DESCRIPTION" "FLAGS" ${ARGN})
  set(target fixture_${set}_${folder})
  tronvel_add_module(${target} NAME ${folder} SOURCES ${TRONVEL_FIXTURE_SOURCE}
                     OUTPUT_DIR ${TRONVEL_FIXTURE_ROOT}/${set})
  set(defs)
  if(ARG_NAME)
    list(APPEND defs "FIXTURE_DISPLAY_NAME=\"${ARG_NAME}\"")
  endif()
  if(ARG_KNOWN)
    list(APPEND defs "FIXTURE_KNOWN=${ARG_KNOWN}" "FIXTURE_DESCRIPTION=\"\"")
  endif()
  if(ARG_TAG)
    list(APPEND defs "FIXTURE_TAG=\"${ARG_TAG}\"")
  endif()
  if(ARG_CATEGORY)
    list(APPEND defs "FIXTURE_CATEGORY=\"${ARG_CATEGORY}\"")
  endif()
  if(ARG_DESCRIPTION)
    list(APPEND defs "FIXTURE_DESCRIPTION=\"${ARG_DESCRIPTION}\"")
  endif()
  foreach(flag ${ARG_FLAGS})
    list(APPEND defs FIXTURE_${flag})
  endforeach()
  target_compile_definitions(${target} PRIVATE ${defs})
  add_dependencies(test_fixture_modules ${target})
endfunction()

# known/
set(TRONVEL_KNOWN_CALCULATORS veltran merilan tarisvel dizorat ordium)
set(TRONVEL_KNOWN_GAMES flotisa kartuna)
foreach(folder ${TRONVEL_KNOWN_CALCULATORS})
  tronvel_fixture_module(known ${folder} KNOWN ${folder} CATEGORY calculators FLAGS WINDOW WIDGET)
endforeach()
foreach(folder ${TRONVEL_KNOWN_GAMES})
  tronvel_fixture_module(known ${folder} KNOWN ${folder} CATEGORY games FLAGS WINDOW)
endforeach()
tronvel_fixture_module(known unknown NAME "🧪 Незнакомец" FLAGS WINDOW WIDGET)

# mixed/
tronvel_fixture_module(mixed calc NAME "🧮 Счётчик" CATEGORY calculators
                       DESCRIPTION "Считает всё" FLAGS WINDOW WIDGET)
tronvel_fixture_module(mixed game NAME "🎮 Забава" CATEGORY games DESCRIPTION "Игра")
tronvel_fixture_module(mixed nocategory NAME "📐 Без категории")
tronvel_fixture_module(mixed othercategory NAME "🔧 Инструмент" CATEGORY tools)
tronvel_fixture_module(mixed dup_a NAME "🔁 Дубль" TAG a)
tronvel_fixture_module(mixed dup_b NAME "🔁 Дубль" TAG b)
tronvel_fixture_module(mixed run_throws NAME "💥 Сбой запуска" FLAGS THROW_RUN)
tronvel_fixture_module(mixed install_throws NAME "💥 Сбой установки" FLAGS THROW_INSTALL)
tronvel_fixture_module(mixed ctor_throws NAME "💥 Сбой конструктора" FLAGS THROW_CTOR)
tronvel_fixture_module(mixed name_throws NAME "💥 Сбой имени" FLAGS THROW_NAME)
tronvel_fixture_module(mixed description_throws NAME "💥 Сбой описания" FLAGS THROW_DESCRIPTION)
tronvel_fixture_module(mixed name_throws_later NAME "🎭 Переменчивый" DESCRIPTION "Меняется"
                       FLAGS THROW_NAME_LATER)
if(NOT WIN32)
  tronvel_fixture_module(mixed unresolved NAME "💥 Нет функции" FLAGS UNRESOLVED)
  if(APPLE)
    target_link_options(fixture_mixed_unresolved PRIVATE -undefined dynamic_lookup)
  endif()
endif()
tronvel_fixture_module(mixed no_module_class FLAGS NO_MODULE_CLASS)
tronvel_fixture_module(mixed foreign_qt NAME "👽 Чужой Qt" FLAGS FOREIGN_QT)
tronvel_fixture_module(mixed other_iid NAME "👽 Чужой интерфейс" FLAGS OTHER_IID)

add_library(fixture_mixed_not_a_plugin MODULE ${CMAKE_SOURCE_DIR}/tests/fixtures/modules/not_a_plugin.cpp)
set_target_properties(fixture_mixed_not_a_plugin PROPERTIES
  PREFIX "" OUTPUT_NAME module
  LIBRARY_OUTPUT_DIRECTORY ${TRONVEL_FIXTURE_ROOT}/mixed/not_a_plugin)
add_dependencies(test_fixture_modules fixture_mixed_not_a_plugin)

configure_file(${CMAKE_SOURCE_DIR}/tests/fixtures/modules/not_a_library.txt
               ${TRONVEL_FIXTURE_ROOT}/mixed/not_a_library/module${CMAKE_SHARED_MODULE_SUFFIX} COPYONLY)
configure_file(${CMAKE_SOURCE_DIR}/tests/fixtures/modules/not_a_library.txt
               ${TRONVEL_FIXTURE_ROOT}/mixed/notes.txt COPYONLY)
configure_file(${CMAKE_SOURCE_DIR}/tests/fixtures/modules/not_a_library.txt
               ${TRONVEL_FIXTURE_ROOT}/mixed/wrong_name/module.txt COPYONLY)
file(MAKE_DIRECTORY ${TRONVEL_FIXTURE_ROOT}/mixed/no_plugin ${TRONVEL_FIXTURE_ROOT}/empty)

# pool/
tronvel_fixture_module(pool flotisa_calc KNOWN flotisa CATEGORY calculators FLAGS WINDOW)
tronvel_fixture_module(pool unknown_game NAME "🧪 Игра без списка" CATEGORY games FLAGS WINDOW)
tronvel_fixture_module(pool window_only NAME "🪟 Только окно" FLAGS WINDOW)
tronvel_fixture_module(pool plain_widget NAME "🧱 Простой виджет" FLAGS WINDOW PLAIN_WIDGET)
tronvel_fixture_module(pool load_throws NAME "💥 Сбой загрузки" FLAGS WINDOW WIDGET THROW_LOAD)
tronvel_fixture_module(pool no_install NAME "🧪 Без установки" FLAGS NO_INSTALL)
tronvel_fixture_module(pool abort_ctor NAME "💣 Аварийный" FLAGS ABORT_CTOR)
tronvel_fixture_module(pool timer_throws NAME "⏱️ Сбойный таймер" CATEGORY calculators
                       FLAGS THROW_TIMER)
tronvel_fixture_module(pool long_name DESCRIPTION "Длинное имя" FLAGS LONG_NAME WINDOW)
tronvel_fixture_module(pool quit_throws NAME "🚪 Сбой выхода" FLAGS QUIT_ON_LOOP THROW_AT_QUIT)
tronvel_fixture_module(pool dtor_throws NAME "🧨 Сбой деструктора" FLAGS QUIT_ON_LOOP THROW_IN_DTOR)

# bench/
foreach(folder ${TRONVEL_KNOWN_CALCULATORS} ${TRONVEL_KNOWN_GAMES})
  set(category calculators)
  if(folder IN_LIST TRONVEL_KNOWN_GAMES)
    set(category games)
  endif()
  set(flags WINDOW WIDGET)
  if(folder STREQUAL "veltran")
    list(APPEND flags QUIT_ON_LOOP)
  endif()
  tronvel_fixture_module(bench ${folder} KNOWN ${folder} CATEGORY ${category} FLAGS ${flags})
endforeach()

# Every test program may point a manager at these folders.
foreach(src ${TRONVEL_TEST_SOURCES})
  get_filename_component(name ${src} NAME_WE)
  if(TARGET ${name})
    add_dependencies(${name} test_fixture_modules)
  endif()
endforeach()

# These run the program itself, with plug-ins that crash it or throw.
foreach(name test_module_manager test_application)
  if(TARGET ${name})
    add_dependencies(${name} tronvel)
  endif()
endforeach()

if(EXISTS ${CMAKE_SOURCE_DIR}/bench/startup.cmake)
  include(${CMAKE_SOURCE_DIR}/bench/startup.cmake)
endif()

# The example module of the module documentation, built as a third-party
# author builds it, into test_modules/examples/example/ (not shipped).
add_subdirectory(${CMAKE_SOURCE_DIR}/docs/examples/example_module ${CMAKE_BINARY_DIR}/modules_build/example)
set_target_properties(tronvel_example_module PROPERTIES
  LIBRARY_OUTPUT_DIRECTORY ${TRONVEL_FIXTURE_ROOT}/examples/example
  RUNTIME_OUTPUT_DIRECTORY ${TRONVEL_FIXTURE_ROOT}/examples/example)
add_dependencies(test_fixture_modules tronvel_example_module)
