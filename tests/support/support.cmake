# Sources every firmware test program adds: the shared fixture and, while the firmware has no
# debug output of its own yet, a recording stand-in for it.
set(FIRMWARE_TEST_SUPPORT ${PHONE_ROOT}/tests/support/firmware_fixture.cpp)
file(GLOB _real_debug ${PHONE_ROOT}/base/DBGUTL/*.cpp)
if(NOT _real_debug)
  list(APPEND FIRMWARE_TEST_SUPPORT ${PHONE_ROOT}/tests/support/fake_debug.cpp)
endif()
