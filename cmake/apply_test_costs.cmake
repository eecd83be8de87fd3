# Read by ctest after a folder's test programs have listed their cases: gives the long cases
# their cost from tests/test_costs.cmake (names of other folders are passed over).
include(${CMAKE_CURRENT_LIST_DIR}/../tests/test_costs.cmake)
list(LENGTH PHONE_TEST_COSTS length)
if(length GREATER 0)
  math(EXPR last "${length} - 1")
  foreach(at RANGE 0 ${last} 2)
    math(EXPR next "${at} + 1")
    list(GET PHONE_TEST_COSTS ${at} test)
    list(GET PHONE_TEST_COSTS ${next} cost)
    set_tests_properties(${test} PROPERTIES COST ${cost})
  endforeach()
endif()
