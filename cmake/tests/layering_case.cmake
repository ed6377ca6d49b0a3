# One case of the layering check: configures the tree of layering/ with the
# given EDGES and INCLUDES into BINARY_DIR. With ERROR set, the configuration
# must fail and report it; without, it must succeed.
execute_process(
  COMMAND ${CMAKE_COMMAND} -S ${CMAKE_CURRENT_LIST_DIR}/layering -B ${BINARY_DIR}
          -DVYR_CMAKE_DIR=${VYR_CMAKE_DIR} "-DEDGES=${EDGES}" "-DINCLUDES=${INCLUDES}"
  RESULT_VARIABLE result
  OUTPUT_VARIABLE output
  ERROR_VARIABLE output)
# CMake wraps long messages: compare with the white space made one blank.
string(REGEX REPLACE "[ \t\r\n]+" " " flat "${output}")
if(ERROR)
  if(result EQUAL 0)
    message(FATAL_ERROR "The configuration succeeded; expected: ${ERROR}")
  endif()
  string(FIND "${flat}" "${ERROR}" at)
  if(at LESS 0)
    message(FATAL_ERROR "Expected \"${ERROR}\" in:\n${output}")
  endif()
elseif(NOT result EQUAL 0)
  message(FATAL_ERROR "The configuration failed:\n${output}")
endif()
