# Helpers that put every kind of target where the rest of the system expects it.
#
#   build/bin                programs          RPATH $ORIGIN/../lib
#   build/lib                shared libraries  RPATH $ORIGIN
#   build/plugins            process plug-ins  RPATH $ORIGIN/../lib
#   build/plugins/operators  operator plug-ins RPATH $ORIGIN/../../lib
#   build/tests              test programs     RPATH $ORIGIN/../lib
#
# The installed tree keeps the same relative layout, so the same RPATHs hold.

include(${CMAKE_CURRENT_LIST_DIR}/vyr_layers.cmake)

set(VYR_PLUGIN_DIR ${CMAKE_BINARY_DIR}/plugins)
set(VYR_OPERATOR_DIR ${CMAKE_BINARY_DIR}/plugins/operators)

function(_vyr_rpath target origin_rel)
  set_target_properties(${target} PROPERTIES
    BUILD_RPATH "\$ORIGIN/${origin_rel}"
    INSTALL_RPATH "\$ORIGIN/${origin_rel}")
endfunction()

# Test programs, the plug-ins only tests load and the tests' main compile
# light in optimised builds: optimised just enough to run quickly, with line
# tables for backtraces, so that the tests (about half of all translation
# units) cost far less to build. The libraries, plug-ins and programs they
# link keep the build type's flags, so the tests check the code that ships.
# -DVYR_TEST_COMPILE_OPTIONS="-O0;-g" for stepping through a test.
set(VYR_TEST_COMPILE_OPTIONS "-Og;-g1" CACHE STRING
    "Options added after the build type's when compiling tests in optimised builds")

function(vyr_test_compile_options target)
  target_compile_options(${target} PRIVATE
    "$<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:${VYR_TEST_COMPILE_OPTIONS}>")
  set_target_properties(${target} PROPERTIES VYR_TEST_FLAGS ON)
endfunction()

# Optimised builds with debug information (RelWithDebInfo) keep line tables
# for backtraces and profiles but not the full description of variables and
# types, which costs a large part of compiling the template-heavy sources.
# The code generated is the same. -DVYR_DEBUG_INFO_OPTIONS=-g for stepping
# through optimised code in a debugger.
set(VYR_DEBUG_INFO_OPTIONS "-g1" CACHE STRING
    "Debug-information options added after the RelWithDebInfo build type's")
add_compile_options("$<$<CONFIG:RelWithDebInfo>:${VYR_DEBUG_INFO_OPTIONS}>")

# Headers most sources parse (the standard library's most used, Qt's and
# OpenCV's cores) are precompiled once for the libraries, plug-ins, programs
# and benchmarks (vyrPch) and once, with GoogleTest and the tests' flags, for
# the test programs (vyrTestPch). vyr_finish_targets() lets every such target
# that links Qt and OpenCV reuse them. The header is only parsed faster: a
# source still includes what it uses. GCC checks that the target's further
# macros and options leave the header valid (-Winvalid-pch) and otherwise
# reads the headers themselves. With GCC only; -DVYR_PCH=OFF builds without.
option(VYR_PCH "Precompile the headers most sources share (GCC)" ON)

set(_VYR_PCH_HEADERS
  <algorithm> <cmath> <cstdint> <cstdio> <cstdlib> <cstring> <fstream> <functional> <iostream>
  <limits> <list> <map> <memory> <set> <sstream> <string> <vector>
  <QDateTime> <QDir> <QFile> <QFileInfo> <QObject> <QSharedPointer> <QString> <QStringList> <QVariant>
  <opencv2/core.hpp>)

function(vyr_add_pch)
  if(NOT VYR_PCH OR NOT CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    return()
  endif()
  find_package(OpenCV 4 REQUIRED COMPONENTS core)
  add_library(vyrPch OBJECT ${CMAKE_SOURCE_DIR}/cmake/vyr_pch.cpp)
  target_link_libraries(vyrPch PRIVATE Qt5::Core opencv_core)
  target_precompile_headers(vyrPch PRIVATE ${_VYR_PCH_HEADERS})
  if(VYR_TESTS)
    add_library(vyrTestPch OBJECT ${CMAKE_SOURCE_DIR}/cmake/vyr_pch.cpp)
    target_link_libraries(vyrTestPch PRIVATE GTest::gtest Qt5::Core opencv_core)
    vyr_test_compile_options(vyrTestPch)
    target_precompile_headers(vyrTestPch PRIVATE <gtest/gtest.h> ${_VYR_PCH_HEADERS} <random> <QTemporaryDir>)
  endif()
endfunction()

# Unity builds: each target's sources are compiled in batches of
# VYR_UNITY_BATCH_SIZE, one translation unit per batch, so that the headers
# and templates the sources share are parsed and instantiated once per batch
# instead of once per source. The code is the same; a change to one source
# recompiles its batch. The sources in _VYR_UNITY_SKIP (paths from the top of
# the tree; one ending in "/" stands for every source below that folder)
# give a file-local name (anonymous namespace, static) that another source of
# their target gives too, or make another's names ambiguous, and are compiled
# on their own: put together, a call could reach the other source's namesake.
# -DVYR_UNITY=OFF compiles every source on its own.
option(VYR_UNITY "Compile each target's sources in batches (unity build)" ON)
set(VYR_UNITY_BATCH_SIZE 8 CACHE STRING "Sources per unity batch")
if(VYR_UNITY)
  set(CMAKE_UNITY_BUILD ON)
  set(CMAKE_UNITY_BUILD_BATCH_SIZE ${VYR_UNITY_BATCH_SIZE})
  # A test's fixture in an anonymous namespace is reported as soon as its
  # source is included by the batch instead of compiled as the main file.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-Wno-subobject-linkage>)
  endif()
endif()
set(_VYR_UNITY_SKIP
  bench/depth-codec/synthetic_room.cpp
  composer/tests/composer_nodes_test.cpp
  core/data/tests/contextCheck_test.cpp
  core/data/tests/context_test.cpp
  core/data/tests/opencvutils_test.cpp
  core/data/vyrContextCheck.cpp
  core/views/vyrViewRGBD.cpp
  engine/CClass.cpp
  engine/tests/instance_test.cpp
  engine/tests/recognition_test.cpp
  engine/tests/scenario_test.cpp
  libs/monitoring/tests/Drawing_test.cpp
  libs/monitoring/tests/EventLineSender_test.cpp
  libs/monitoring/tests/EventStreaming_test.cpp
  libs/monitoring/tests/EventSummary_test.cpp
  libs/monitoring/tests/FrameChain_test.cpp
  libs/monitoring/tests/WalkingMeasures_test.cpp
  libs/monitoring/tests/WalkingRecords_test.cpp
  libs/run-length-seg/tests/geometry_test.cpp
  libs/scenegen/SceneRenderer.cpp
  libs/scenegen/SceneWriter.cpp
  plugins/colour-mog/core/tests/MoGOriginal_test.cpp
  plugins/colour-mog/core/tests/TUpdate_test.cpp
  plugins/depth-people/core/BodySummits.cpp
  plugins/depth-people/core/ContourHeadDetection.cpp
  plugins/depth-people/core/HeadFeaturePos.cpp
  plugins/depth-people/core/HeadResegmentation.cpp
  plugins/depth-people/core/ObjectMerging.cpp
  plugins/depth-people/core/ShoulderConstruction.cpp
  plugins/depth-people/core/tests/
  plugins/depth-people/training-scenes/CareRoomScenes.cpp
  plugins/event-recognition/DescriptionBasedProcessEventRecognitionFrame.cpp
  plugins/event-recognition/tests/EventRecognition_init_test.cpp
  plugins/event-recognition/tests/EventRecognition_outputs_test.cpp
  plugins/event-recognition/tests/EventRecognition_parameters_test.cpp
  plugins/f2f-tracker/assignment/tests/Hungarian_test.cpp
  plugins/f2f-tracker/f2f/tests/CommonGeometry_test.cpp
  plugins/f2f-tracker/f2f/tests/CommonPyramid_test.cpp
  plugins/f2f-tracker/f2f/tests/HistoryWindow_test.cpp
  plugins/f2f-tracker/f2f/tests/Learning_test.cpp
  plugins/f2f-tracker/f2f/tests/LinkScores_test.cpp
  plugins/f2f-tracker/f2f/tests/LinkingDriver_test.cpp
  plugins/f2f-tracker/f2f/tests/LuvConversion_test.cpp
  plugins/f2f-tracker/f2f/tests/MobileObject_test.cpp
  plugins/f2f-tracker/ltt/tests/GreedyLinking_test.cpp
  plugins/operators/tests/
  plugins/xml-classifier/XMLBasedProcessClassifier.cpp
  programs/trajfusion/core/DynamicTimeWarping.cpp
  programs/trajfusion/core/TrajectoryFusion.cpp
  programs/trajfusion/core/tests/GraphViz_test.cpp
  programs/trajfusion/core/tests/MasterThread_test.cpp
  programs/trajfusion/core/tests/Plot_test.cpp
  programs/trajfusion/core/tests/Tracklet_test.cpp
  programs/trajfusion/core/tests/TrajectoryFusion_test.cpp
  tools/demo/tests/ActorHistory_test.cpp
  tools/demo/tests/DemoCompare_test.cpp)

function(_vyr_unity_skips target)
  get_target_property(unity ${target} UNITY_BUILD)
  if(NOT unity)
    return()
  endif()
  get_target_property(sources ${target} SOURCES)
  get_target_property(dir ${target} SOURCE_DIR)
  foreach(source ${sources})
    if(source MATCHES "\\$<")
      continue()
    endif()
    get_filename_component(path ${source} ABSOLUTE BASE_DIR ${dir})
    file(RELATIVE_PATH relative ${CMAKE_SOURCE_DIR} ${path})
    foreach(skip ${_VYR_UNITY_SKIP})
      string(FIND "${relative}" "${skip}" at)
      if(relative STREQUAL skip OR (skip MATCHES "/$" AND at EQUAL 0))
        set_source_files_properties(${path} TARGET_DIRECTORY ${target}
          PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
        break()
      endif()
    endforeach()
  endforeach()
endfunction()

# vyr_add_library(name SOURCES ... [LIBS ...])
function(vyr_add_library name)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} SHARED ${A_SOURCES})
  target_link_libraries(${name} PUBLIC ${A_LIBS})
  target_include_directories(${name} PUBLIC $<BUILD_INTERFACE:${CMAKE_CURRENT_SOURCE_DIR}>
                                            $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}/vyr>)
  _vyr_rpath(${name} ".")
  install(TARGETS ${name} LIBRARY DESTINATION lib)
  file(GLOB _headers ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  install(FILES ${_headers} DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/vyr)
endfunction()

# vyr_add_plugin(name SOURCES ... [LIBS ...]): a process plug-in.
function(vyr_add_plugin name)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} MODULE ${A_SOURCES})
  target_link_libraries(${name} PRIVATE ${A_LIBS})
  target_include_directories(${name} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
  set_target_properties(${name} PROPERTIES PREFIX "lib"
    LIBRARY_OUTPUT_DIRECTORY ${VYR_PLUGIN_DIR})
  _vyr_rpath(${name} "../lib")
  install(TARGETS ${name} LIBRARY DESTINATION plugins)
endfunction()

# vyr_add_operator_plugin(name SOURCES ... [LIBS ...]): a scenario operator plug-in.
function(vyr_add_operator_plugin name)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} MODULE ${A_SOURCES})
  target_link_libraries(${name} PRIVATE ${A_LIBS})
  target_include_directories(${name} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
  set_target_properties(${name} PROPERTIES PREFIX "lib"
    LIBRARY_OUTPUT_DIRECTORY ${VYR_OPERATOR_DIR})
  _vyr_rpath(${name} "../../lib")
  install(TARGETS ${name} LIBRARY DESTINATION plugins/operators)
endfunction()

# vyr_add_program(name SOURCES ... [LIBS ...])
function(vyr_add_program name)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE ${A_LIBS})
  # ProgramHelp.h: every program answers --help and -h alike.
  target_include_directories(${name} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/libs/program-help)
  _vyr_rpath(${name} "../lib")
  install(TARGETS ${name} RUNTIME DESTINATION bin)
endfunction()

# vyr_add_test_plugin(name SOURCES ... [LIBS ...]): a plug-in used only by tests,
# kept out of the folders that the programs load from.
function(vyr_add_test_plugin name)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
  if(NOT VYR_TESTS)
    return()
  endif()
  add_library(${name} MODULE ${A_SOURCES})
  target_link_libraries(${name} PRIVATE ${A_LIBS})
  set_target_properties(${name} PROPERTIES PREFIX "lib"
    LIBRARY_OUTPUT_DIRECTORY ${VYR_TEST_OUTPUT_DIRECTORY}/plugins)
  _vyr_rpath(${name} "../../lib")
  vyr_test_compile_options(${name})
endfunction()

# vyr_add_test_support(name SOURCES ... [LIBS ...]): a static library of
# helpers that tests (and benchmarks) of several folders link, compiled like
# the tests and built only with them. Its headers are reached through the
# libs/ folder ("<folder>/<Header>.h").
function(vyr_add_test_support name)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
  if(NOT VYR_TESTS)
    return()
  endif()
  add_library(${name} STATIC ${A_SOURCES})
  target_link_libraries(${name} PUBLIC ${A_LIBS})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR}/libs)
  target_compile_definitions(${name} PRIVATE
    VYR_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    VYR_BUILD_DIR="${CMAKE_BINARY_DIR}"
    VYR_TESTDATA_DIR="${CMAKE_SOURCE_DIR}/testdata")
  vyr_test_compile_options(${name})
endfunction()

# vyr_add_test(name SOURCES ... [LIBS ...] [ENV VAR=value ...] [LABELS ...])
# One GoogleTest program; every test case becomes a CTest test. Tests run
# headless (offscreen Qt), in a fixed time zone (set by their main), from the
# build tree. ENV takes at most one VAR=value (ctest splits lists).
#
# UNLOADED_MODULE_LEAKS: the test drives libraries (OpenNI, OpenCV's video
# back-ends) that unload modules of their own before exit; LeakSanitizer
# cannot attribute what those leave behind, so sanitizer builds check this
# test for memory errors but not for leaks.
function(vyr_add_test name)
  cmake_parse_arguments(A "UNLOADED_MODULE_LEAKS" "" "SOURCES;LIBS;ENV;LABELS;DEPENDS" ${ARGN})
  if(NOT VYR_TESTS)
    return()
  endif()
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE ${A_LIBS} vyrTestMain)
  target_include_directories(${name} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/testdata)
  target_compile_definitions(${name} PRIVATE
    VYR_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    VYR_BUILD_DIR="${CMAKE_BINARY_DIR}"
    VYR_TESTDATA_DIR="${CMAKE_SOURCE_DIR}/testdata")
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${VYR_TEST_OUTPUT_DIRECTORY})
  _vyr_rpath(${name} "../lib")
  vyr_test_compile_options(${name})
  if(A_DEPENDS)
    add_dependencies(${name} ${A_DEPENDS})
  endif()
  if(VYR_SANITIZE AND A_UNLOADED_MODULE_LEAKS)
    set(A_ENV ASAN_OPTIONS=detect_leaks=0)
  endif()
  # Listing a test program takes well under a second, but on a loaded
  # machine its first start (loading its libraries) can pass the default
  # 5 s, and ctest then fails before running anything.
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    WORKING_DIRECTORY ${VYR_TEST_OUTPUT_DIRECTORY}
    PROPERTIES ENVIRONMENT "${A_ENV}"
               LABELS "${A_LABELS}")
endfunction()

# vyr_add_benchmark(name SOURCES ... [LIBS ...])
function(vyr_add_benchmark name)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
  if(NOT VYR_BENCHMARKS)
    return()
  endif()
  find_package(benchmark REQUIRED)
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE ${A_LIBS} benchmark::benchmark)
  # BenchmarkHelp.h: the usage on --help and -h, before anything runs.
  target_include_directories(${name} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/libs/program-help)
  _vyr_rpath(${name} "../lib")
endfunction()

# vyr_add_fuzzer(name SOURCES ... [LIBS ...]): a libFuzzer target, built only
# with VYR_FUZZ (clang), into build/fuzz. The whole tree is then compiled with
# the fuzzer's coverage and AddressSanitizer and UndefinedBehaviorSanitizer;
# tools/fuzz/build.sh builds and runs the targets. Targets include the helpers
# of core/data/fuzz (fuzz_common.h, on OpenCV's core).
function(vyr_add_fuzzer name)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
  if(NOT VYR_FUZZ)
    return()
  endif()
  find_package(OpenCV 4 REQUIRED COMPONENTS core)
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE ${A_LIBS} opencv_core)
  target_include_directories(${name} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/core/data/fuzz)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
  _vyr_rpath(${name} "../lib")
endfunction()

# Settings that depend on what every target holds and links, made once the
# last target exists (the top CMakeLists.txt calls vyr_finish_targets()):
#
# - Qt's moc only where there is something to process. AUTOMOC is on for
#   every target (CMAKE_AUTOMOC), so a new target with Qt meta-objects needs
#   nothing more; it is turned off on the targets none of whose sources, nor
#   the headers beside them that moc would read (name.h, name.hpp, ...,
#   name_p.h), carry a meta-object macro or include moc output. Those targets
#   skip the scan step and the empty moc file, and their sources need not
#   wait for the libraries they link to be built. A source that does not
#   exist yet (generated while building) keeps moc on.
# - Targets that link Qt and OpenCV (the precompiled headers' own libraries)
#   reuse the precompiled headers made with their flags.
# - No target links or includes a layer above its own (vyr_layers.cmake).
function(vyr_finish_targets)
  _vyr_targets_below(${CMAKE_SOURCE_DIR} targets)
  if(VYR_SANITIZE)
    add_library(vyrSanitizerDefaults OBJECT ${CMAKE_SOURCE_DIR}/cmake/vyr_sanitizer_defaults.cpp)
  endif()
  foreach(target ${targets})
    _vyr_automoc_where_needed(${target})
    _vyr_reuse_pch(${target})
    _vyr_unity_skips(${target})
    _vyr_sanitizer_defaults(${target})
    _vyr_check_target_layer(${target})
  endforeach()
endfunction()

# Sanitizer builds: every executable takes the sanitizers' settings of
# cmake/vyr_sanitizer_defaults.cpp, so that the programs the tests run check
# as the tests themselves do.
function(_vyr_sanitizer_defaults target)
  if(NOT VYR_SANITIZE)
    return()
  endif()
  get_target_property(type ${target} TYPE)
  get_target_property(imported ${target} IMPORTED)
  if(type STREQUAL "EXECUTABLE" AND NOT imported)
    target_link_libraries(${target} PRIVATE vyrSanitizerDefaults)
  endif()
endfunction()

function(_vyr_targets_below dir out)
  get_property(found DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub ${subdirs})
    _vyr_targets_below(${sub} below)
    list(APPEND found ${below})
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

set(_VYR_MOC_PATTERN "Q_OBJECT|Q_GADGET|Q_NAMESPACE|Q_PLUGIN_METADATA|#[ \t]*include[ \t]*[\"<](moc_[^\">]*|[^\">]*\\.moc)[\">]")

function(_vyr_automoc_where_needed target)
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY" OR type STREQUAL "UTILITY")
    return()
  endif()
  get_target_property(automoc ${target} AUTOMOC)
  if(NOT automoc)
    return()
  endif()
  _vyr_needs_moc(${target} needed)
  if(NOT needed)
    set_target_properties(${target} PROPERTIES AUTOMOC OFF)
  endif()
endfunction()

function(_vyr_needs_moc target out)
  get_target_property(sources ${target} SOURCES)
  get_target_property(dir ${target} SOURCE_DIR)
  foreach(source ${sources})
    if(source MATCHES "\\$<")
      set(${out} TRUE PARENT_SCOPE)
      return()
    endif()
    get_filename_component(path ${source} ABSOLUTE BASE_DIR ${dir})
    if(NOT EXISTS ${path})
      set(${out} TRUE PARENT_SCOPE)
      return()
    endif()
    set(files ${path})
    if(path MATCHES "\\.(c|cc|cpp|cxx|c\\+\\+|mm)$")
      get_filename_component(base ${path} NAME_WLE)
      get_filename_component(folder ${path} DIRECTORY)
      foreach(suffix "" "_p")
        foreach(ext h hh h++ hm hpp hxx in txx)
          list(APPEND files ${folder}/${base}${suffix}.${ext})
        endforeach()
      endforeach()
    endif()
    foreach(file ${files})
      if(EXISTS ${file} AND NOT IS_DIRECTORY ${file})
        file(STRINGS ${file} hits REGEX "${_VYR_MOC_PATTERN}" LIMIT_COUNT 1)
        if(hits)
          set(${out} TRUE PARENT_SCOPE)
          return()
        endif()
      endif()
    endforeach()
  endforeach()
  set(${out} FALSE PARENT_SCOPE)
endfunction()

function(_vyr_reuse_pch target)
  get_target_property(type ${target} TYPE)
  if(NOT TARGET vyrPch OR target MATCHES "^vyr(Test)?Pch$"
     OR NOT type MATCHES "^(EXECUTABLE|SHARED_LIBRARY|MODULE_LIBRARY|STATIC_LIBRARY|OBJECT_LIBRARY)$")
    return()
  endif()
  get_target_property(own ${target} PRECOMPILE_HEADERS)
  get_target_property(reused ${target} PRECOMPILE_HEADERS_REUSE_FROM)
  if(own OR reused)
    return()
  endif()
  get_target_property(test ${target} VYR_TEST_FLAGS)
  if(test)
    set(pch vyrTestPch)
  else()
    set(pch vyrPch)
  endif()
  if(NOT TARGET ${pch})
    return()
  endif()
  # The tests' header needs GoogleTest's definitions (test plug-ins do not
  # link it).
  set(libs Qt5::Core opencv_core)
  if(test)
    list(APPEND libs GTest::gtest)
  endif()
  foreach(lib ${libs})
    _vyr_links_to(${target} ${lib} linked)
    if(NOT linked)
      return()
    endif()
  endforeach()
  set_target_properties(${target} PROPERTIES PRECOMPILE_HEADERS_REUSE_FROM ${pch})
endfunction()

# TRUE in `out` when `target` links `wanted`, directly or through other
# targets' link interfaces.
function(_vyr_links_to target wanted out)
  _vyr_reachable_targets(${target} reached)
  if(wanted IN_LIST reached)
    set(${out} TRUE PARENT_SCOPE)
  else()
    set(${out} FALSE PARENT_SCOPE)
  endif()
endfunction()
