# Sources every firmware test program on the kernel adds: the shared fixture and the memory map.
set(FIRMWARE_TEST_SUPPORT ${PHONE_ROOT}/tests/support/firmware_fixture.cpp
                          ${PHONE_ROOT}/tests/support/paged_memory.cpp)
# The modem link for the firmware tests whose code sends to or subscribes to the modem side.
set(MODEM_LINK_TEST_SUPPORT ${PHONE_ROOT}/tests/support/modem_link.cpp)
set(MODEM_LINK_TEST_LIBS fw_msgrouter modem)
