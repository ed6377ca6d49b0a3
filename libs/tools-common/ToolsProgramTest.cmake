# tools_program_test(<test> <source> <program>): a tool program's test. The
# program runs as a process on scenes rendered by the scene generator, with
# the test camera and people detection in place of the camera plug-ins; its
# path is given to the test as VYR_PROGRAM.
function(tools_program_test test source program)
  if(NOT VYR_TESTS)
    return()
  endif()
  find_package(OpenCV 4 REQUIRED COMPONENTS core imgproc imgcodecs)
  vyr_add_test(${test}
    SOURCES ${source}
    LIBS monitoringTestSupport Qt5::Core Qt5::Xml ${OpenCV_LIBS}
    DEPENDS ${program} ${ARGN} vyr-scenegen testFrameFolderAcquisitionPlugin testGroundTruthDetectionPlugin
      f2fTrackerPlugin fakeTrackerPlugin eventRecognitionPlugin depthFlowReaderPlugin
      kivOpIn kivOpEqual kivOpBefore kivOpAnd kivOpDuration kivOpMeet kivOpOverlap kivOpDistance)
  target_compile_definitions(${test} PRIVATE
    VYR_PROGRAM="$<TARGET_FILE:${program}>"
    VYR_SCENEGEN="$<TARGET_FILE:vyr-scenegen>"
    VYR_MONITORING_CONFIG="${CMAKE_SOURCE_DIR}/programs/monitoring/config-example")
endfunction()
