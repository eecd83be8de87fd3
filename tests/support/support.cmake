# Sources every firmware test program on the kernel adds: the shared fixture and the memory map.
set(FIRMWARE_TEST_SUPPORT ${PHONE_ROOT}/tests/support/firmware_fixture.cpp
                          ${PHONE_ROOT}/tests/support/paged_memory.cpp)
