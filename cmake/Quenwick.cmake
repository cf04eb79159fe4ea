# Shared build rules: component libraries, tests and the sanitizer test set.

set(QW_TEST_DIR ${CMAKE_BINARY_DIR}/tests)
set_property(GLOBAL PROPERTY QW_ENGINE_TESTS "")

# Shared runtime library of ours (one copy of every service per process).
function(qw_shared_library name)
  add_library(${name} SHARED ${ARGN})
  install(TARGETS ${name} LIBRARY DESTINATION ${QW_INSTALL_DIR})
endfunction()

# Component library (loaded by class id at run time).
function(qw_component_library name)
  add_library(${name} MODULE ${ARGN})
  set_target_properties(${name} PROPERTIES PREFIX "" INSTALL_RPATH "$ORIGIN")
  target_link_libraries(${name} PRIVATE qw_component)
  install(TARGETS ${name} LIBRARY DESTINATION ${QW_INSTALL_DIR})
  set_property(GLOBAL APPEND PROPERTY QW_COMPONENT_LIBRARIES ${name})
endfunction()

# Each test runs with its own data root, autostart folder and dry-run file, so
# no test can reach the user's files or start a real command.
# _qw_register_test(<target> [<test name> <extra environment>]): the extra
# environment is a list of NAME=value.
function(_qw_register_test target)
  set(name ${target})
  if(ARGC GREATER 1)
    set(name ${ARGV1})
  endif()
  set(home ${CMAKE_BINARY_DIR}/testhome/${name})
  add_test(NAME ${name} COMMAND ${target})
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "QUENWICK_HOME=${home}/data;XDG_CONFIG_HOME=${home}/config;XDG_DATA_HOME=${home}/share;QUENWICK_DRY_RUN=${home}/dry-run.log;QT_QPA_PLATFORM=offscreen;ASAN_OPTIONS=detect_leaks=1;LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/cmake/lsan.supp;UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1;${ARGV2}")
endfunction()

# qw_gtest(<name> SOURCES ... LIBS ... [WIDGETS])
# Engine tests (no WIDGETS) also run in the sanitizer tree.
function(qw_gtest name)
  cmake_parse_arguments(T "WIDGETS" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${QW_TEST_DIR})
  if(T_WIDGETS)
    target_link_libraries(${name} PRIVATE ${T_LIBS} qw_testsupport_widgets)
  else()
    target_link_libraries(${name} PRIVATE ${T_LIBS} qw_testsupport)
    set_property(GLOBAL APPEND PROPERTY QW_ENGINE_TESTS ${name})
  endif()
  _qw_register_test(${name})
  if(T_WIDGETS)
    set_tests_properties(${name} PROPERTIES LABELS widgets)
  else()
    set_tests_properties(${name} PROPERTIES LABELS engine)
  endif()
endfunction()

# Benchmarks are built with the rest but are not tests.
function(qw_benchmark name)
  cmake_parse_arguments(B "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${B_SOURCES})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
  target_link_libraries(${name} PRIVATE ${B_LIBS} benchmark::benchmark)
endfunction()

# qw_process_gtest(<name> SOURCES ... LIBS ... [SHARDS <n>]): starts the
# program itself, so it needs the program folder and stays out of the
# sanitizer tree. Cases that mostly wait run as <n> tests side by side, each
# one share of the cases.
function(qw_process_gtest name)
  cmake_parse_arguments(T "" "SHARDS" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${QW_TEST_DIR})
  target_link_libraries(${name} PRIVATE ${T_LIBS} qw_testsupport)
  add_dependencies(${name} program_folder)
  if(NOT T_SHARDS)
    _qw_register_test(${name})
    set_tests_properties(${name} PROPERTIES LABELS process TIMEOUT 300)
    return()
  endif()
  math(EXPR last "${T_SHARDS} - 1")
  foreach(index RANGE ${last})
    _qw_register_test(${name} ${name}_${index} "GTEST_TOTAL_SHARDS=${T_SHARDS};GTEST_SHARD_INDEX=${index}")
    set_tests_properties(${name}_${index} PROPERTIES LABELS process TIMEOUT 300)
  endforeach()
endfunction()

function(qw_finish_test_targets)
  get_property(tests GLOBAL PROPERTY QW_ENGINE_TESTS)
  add_custom_target(engine_tests DEPENDS ${tests})
endfunction()

# What ./run.sh builds: the program folder without tests and benchmarks (the
# sounds and the help are laid there when the build is configured).
function(qw_finish_program_folder)
  get_property(libraries GLOBAL PROPERTY QW_COMPONENT_LIBRARIES)
  add_custom_target(program_folder)
  add_dependencies(program_folder QW QWRMove qwregsvr ${libraries})
endfunction()

# Links in the installed command folder to the commands of the installed
# program folder, relative so that they hold below any prefix and DESTDIR.
# The program resolves the link to find its program folder.
function(qw_install_command_links)
  file(RELATIVE_PATH up /${QW_INSTALL_COMMAND_DIR} /${QW_INSTALL_DIR})
  set(links ${CMAKE_BINARY_DIR}/command-links)
  file(MAKE_DIRECTORY ${links})
  foreach(command ${ARGN})
    file(CREATE_LINK ${up}/${command} ${links}/${command} SYMBOLIC)
    install(FILES ${links}/${command} DESTINATION ${QW_INSTALL_COMMAND_DIR})
  endforeach()
endfunction()
