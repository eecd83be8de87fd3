# Sources every firmware test program on the kernel adds: the shared fixture.
set(FIRMWARE_TEST_SUPPORT ${PHONE_ROOT}/tests/support/firmware_fixture.cpp)
